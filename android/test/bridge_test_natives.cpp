// Native side of BridgeTest: drives the game's wrappers and reads back state.
#include <jni.h>

#include <string>

#include "JniPlatform.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "platform/Analytics.h"
#include "platform/AppPlatform.h"
#include "platform/NativeCallbacks.h"

// Calls the wrappers in a fixed order and packs the returned values into one string for the Java
// test to check, in the form "uuid=...;save=1;movie=0;end=1;applist=0". The calls that return
// nothing leave no trace in it.
extern "C" JNIEXPORT jstring JNICALL Java_jp_fenwick_Quillbrook_BridgeTest_callWrappers(JNIEnv* e, jclass) {
    std::string uuid = AppPlatform::deviceId();
    bool save = AppPlatform::saveToGallery("/tmp/shot.png");
    // The text is U+732B, three bytes in UTF-8, and U+1F431, four bytes, which takes a surrogate
    // pair in UTF-16.
    AppPlatform::shareToNetwork("\xE7\x8C\xAB\xF0\x9F\x90\xB1", 3, "/p.png");
    bool movie = AppPlatform::isVideoReady();
    AppPlatform::showVideo();
    bool end = AppPlatform::isVideoWatched();
    bool applist = Analytics::isAppInstalled("a.b");
    Analytics::sendUserId(7);
    Analytics::sendAppId("app");
    Analytics::sendEventId("toppage");
    Analytics::sendLoginCount(3);
    std::string s = "uuid=" + uuid + ";save=" + (save ? "1" : "0") + ";movie=" + (movie ? "1" : "0") +
                    ";end=" + (end ? "1" : "0") + ";applist=" + (applist ? "1" : "0");
    return JniPlatform::toJava(e, s);
}

// Passes drain()'s number straight back, so the test decides when it runs.
extern "C" JNIEXPORT jint JNICALL Java_jp_fenwick_Quillbrook_BridgeTest_drain(JNIEnv*, jclass) {
    return NativeCallbacks::drain();
}

extern "C" JNIEXPORT jint JNICALL Java_jp_fenwick_Quillbrook_BridgeTest_getInt(JNIEnv* e, jclass, jstring key) {
    return engine::UserDefault::getInstance().getIntegerForKey(JniPlatform::fromJava(e, key));
}

extern "C" JNIEXPORT jboolean JNICALL Java_jp_fenwick_Quillbrook_BridgeTest_getBool(JNIEnv* e, jclass, jstring key) {
    // Spelled out as JNI constants because jboolean is an integer type, not bool.
    return engine::UserDefault::getInstance().getBoolForKey(JniPlatform::fromJava(e, key)) ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT jstring JNICALL Java_jp_fenwick_Quillbrook_BridgeTest_readWritableFile(JNIEnv* e, jclass,
                                                                                         jstring name) {
    auto& files = engine::FileUtils::getInstance();
    // No separator is added between the two parts, so the writable path must end with its own
    // slash.
    return JniPlatform::toJava(e, files.getStringFromFile(files.getWritablePath() + JniPlatform::fromJava(e, name)));
}
