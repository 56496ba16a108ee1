#pragma once
// The platform bridge on Android: static methods of the activity class,
// looked up by name and signature at each call. A failed lookup does nothing
// and returns false, 0 or "".
#include <jni.h>

#include <string>

#include "platform/PlatformBridge.h"

class JniPlatform : public PlatformBridge {
public:
    static constexpr const char* kActivityClass = "jp/fenwick/Quillbrook/Quillbrook";

    // cls: a global reference to the activity class (FindClass only works
    // reliably on the thread that loaded the library, so it is resolved once).
    JniPlatform(JavaVM* vm, jclass cls);

    std::string deviceId() override;
    bool saveToGallery(const std::string& path) override;
    void shareToNetwork(const std::string& text, const std::string& networkName, const std::string& imagePath) override;
    bool isVideoReady() override;
    bool isVideoWatched() override;
    bool isAppInstalled(const std::string& packageName) override;
    void sendUserId(int ownerNo) override;
    void sendAppId(const std::string& appId) override;
    void sendEventId(const std::string& event) override;
    void sendLoginCount(int count) override;
    // The activity's "showMessageBox" (title, message); it recognises the
    // command titles.
    void messageBox(const std::string& title, const std::string& message) override;

    // UTF-8 <-> Java strings through UTF-16, so characters outside the basic
    // plane survive (JNI's own "UTF" functions use a modified encoding).
    static jstring toJava(JNIEnv* env, const std::string& utf8);
    static std::string fromJava(JNIEnv* env, jstring s);

private:
    JNIEnv* env();
    jmethodID method(JNIEnv* env, const char* name, const char* sig);

    JavaVM* vm_;
    jclass cls_;
};
