/*
 * Carries calls from C++ to static methods of one Java class, and native calls from Java back into
 * C++. JNI_OnLoad resolves the class and installs the bridge; after that an outgoing call fetches
 * the current thread's environment, looks up its method, converts any strings, makes the call and
 * clears a pending exception. The calls share just the VM pointer and the class reference, both
 * set at construction. The natives at the end hand their news to NativeCallbacks, using the same
 * string conversion where they take strings.
 */
#include "JniPlatform.h"

#include <memory>
#include <vector>

#include "platform/NativeCallbacks.h"

JniPlatform::JniPlatform(JavaVM* vm, jclass cls) : vm_(vm), cls_(cls) {}

// A JNIEnv belongs to one thread, so it is fetched for each call and not kept. GetEnv succeeds on
// a thread already attached to the VM; any other thread is attached first. When both fail, the
// null result is left for method() to absorb.
JNIEnv* JniPlatform::env() {
    JNIEnv* e = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK) return e;
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) return e;
    return nullptr;
}

// Accepts a null environment so that callers need to test just the returned id: a non-null id also
// proves that e and cls_ are non-null. A failed GetStaticMethodID leaves an exception pending,
// which must go before further JNI calls.
jmethodID JniPlatform::method(JNIEnv* e, const char* name, const char* sig) {
    if (!e || !cls_) return nullptr;
    jmethodID id = e->GetStaticMethodID(cls_, name, sig);
    if (!id && e->ExceptionCheck()) e->ExceptionClear();
    return id;
}

namespace {
// Clears a pending Java exception so one failing call cannot poison the next.
bool clearException(JNIEnv* e) {
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return true;
    }
    return false;
}
} // namespace

// Decodes one UTF-8 sequence per pass: the lead byte gives its length n and the top bits, and each
// following byte adds six more. E7 8C AB goes 0x7, 0x1CC, 0x732B. The result is a local reference,
// which the callers below release through LocalFrame.
jstring JniPlatform::toJava(JNIEnv* e, const std::string& s) {
    std::vector<jchar> u16;
    // No sequence yields more units than it has bytes (four bytes make two units), so this room is
    // enough.
    u16.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
        else { cp = 0xFFFD; n = 1; }
        // A sequence cut off by the end of the string becomes one U+FFFD for the whole remaining
        // tail, which keeps s[i + k] in range and ends the loop.
        if (i + n > s.size()) { cp = 0xFFFD; n = s.size() - i; }
        else for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // For U+1F431 the subtraction leaves 0xF431: its upper bits, 0x3D, give 0xD83D and its
            // low ten bits, 0x31, give 0xDC31.
            u16.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            u16.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            u16.push_back(static_cast<jchar>(cp));
        }
    }
    return e->NewString(u16.data(), static_cast<jsize>(u16.size()));
}

// Copies the characters out, so the result does not depend on the Java reference afterwards. Null
// and an empty Java string both come back as "".
std::string JniPlatform::fromJava(JNIEnv* e, jstring js) {
    if (!js) return {};
    jsize len = e->GetStringLength(js);
    std::vector<jchar> u16(static_cast<std::size_t>(len));
    e->GetStringRegion(js, 0, len, u16.data());
    std::string out;
    for (std::size_t i = 0; i < u16.size(); ++i) {
        std::uint32_t cp = u16[i];
        // The bound is tested before u16[i + 1] is read. 0xD83D and 0xDC31 join to 0x10000 +
        // 0xF400 + 0x31 = 0x1F431, and the extra ++i steps over the second half.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u16[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {
// Local references made during one call are released when it returns.
struct LocalFrame {
    // Asks for room for eight references; the widest call here makes three strings.
    explicit LocalFrame(JNIEnv* e) : e_(e) { e_->PushLocalFrame(8); }
    ~LocalFrame() { e_->PopLocalFrame(nullptr); }
    JNIEnv* e_;
};
} // namespace

std::string JniPlatform::deviceId() {
    JNIEnv* e = env();
    jmethodID m = method(e, "getUUID", "()Ljava/lang/String;");
    if (!m) return {};
    // Opened after the id check, because the constructor uses e, which is null when no environment
    // was found.
    LocalFrame frame(e);
    auto s = static_cast<jstring>(e->CallStaticObjectMethod(cls_, m));
    if (clearException(e)) return {};
    // The text is copied before the frame's destructor releases s.
    return fromJava(e, s);
}

bool JniPlatform::saveToGallery(const std::string& path) {
    JNIEnv* e = env();
    jmethodID m = method(e, "saveScreenShot", "(Ljava/lang/String;)Z");
    if (!m) return false;
    LocalFrame frame(e);
    jboolean r = e->CallStaticBooleanMethod(cls_, m, toJava(e, path));
    // The exception check comes first so that it runs whatever r holds; r means nothing if the
    // call threw.
    return !clearException(e) && r == JNI_TRUE;
}

void JniPlatform::shareToNetwork(const std::string& text, const std::string& networkName, const std::string& imagePath) {
    JNIEnv* e = env();
    jmethodID m = method(e, "callSNSApp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!m) return;
    LocalFrame frame(e);
    e->CallStaticVoidMethod(cls_, m, toJava(e, text), toJava(e, networkName), toJava(e, imagePath));
    clearException(e);
}

bool JniPlatform::isVideoReady() {
    JNIEnv* e = env();
    jmethodID m = method(e, "isLoadVideo_Java", "()Z");
    if (!m) return false;
    // No frame is needed here: the call takes no strings and returns no object.
    jboolean r = e->CallStaticBooleanMethod(cls_, m);
    return !clearException(e) && r == JNI_TRUE;
}

bool JniPlatform::isVideoWatched() {
    JNIEnv* e = env();
    jmethodID m = method(e, "isVideoRewordComplete_Java", "()Z");
    if (!m) return false;
    jboolean r = e->CallStaticBooleanMethod(cls_, m);
    return !clearException(e) && r == JNI_TRUE;
}

bool JniPlatform::isAppInstalled(const std::string& packageName) {
    JNIEnv* e = env();
    jmethodID m = method(e, "checkApplist", "(Ljava/lang/String;)Z");
    if (!m) return false;
    LocalFrame frame(e);
    jboolean r = e->CallStaticBooleanMethod(cls_, m, toJava(e, packageName));
    return !clearException(e) && r == JNI_TRUE;
}

void JniPlatform::sendUserId(int ownerNo) {
    JNIEnv* e = env();
    if (jmethodID m = method(e, "GBMsendUserId", "(I)V")) {
        e->CallStaticVoidMethod(cls_, m, static_cast<jint>(ownerNo));
        clearException(e);
    }
}

void JniPlatform::sendLoginCount(int count) {
    JNIEnv* e = env();
    if (jmethodID m = method(e, "GBMsendLoginCnt", "(I)V")) {
        e->CallStaticVoidMethod(cls_, m, static_cast<jint>(count));
        clearException(e);
    }
}

void JniPlatform::sendAppId(const std::string& appId) {
    JNIEnv* e = env();
    if (jmethodID m = method(e, "GBMsendAppId", "(Ljava/lang/String;)V")) {
        LocalFrame frame(e);
        e->CallStaticVoidMethod(cls_, m, toJava(e, appId));
        clearException(e);
    }
}

void JniPlatform::sendEventId(const std::string& event) {
    JNIEnv* e = env();
    if (jmethodID m = method(e, "GBMsendEventId", "(Ljava/lang/String;)V")) {
        LocalFrame frame(e);
        e->CallStaticVoidMethod(cls_, m, toJava(e, event));
        clearException(e);
    }
}

void JniPlatform::messageBox(const std::string& title, const std::string& message) {
    JNIEnv* e = env();
    if (jmethodID m = method(e, "showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V")) {
        LocalFrame frame(e);
        e->CallStaticVoidMethod(cls_, m, toJava(e, title), toJava(e, message));
        clearException(e);
    }
}

// ---- Loading the library and the activity's native methods ----

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* e = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass local = e->FindClass(JniPlatform::kActivityClass);
    jclass global = nullptr;
    if (local) {
        global = static_cast<jclass>(e->NewGlobalRef(local));
        e->DeleteLocalRef(local);
    } else {
        // FindClass leaves an exception pending when it fails; clearing it lets the library load
        // anyway.
        e->ExceptionClear();
    }
    // Without the class, global is null, every lookup in method() fails, and the bridge answers
    // with its defaults.
    PlatformBridge::install(std::make_shared<JniPlatform>(vm, global));
    return JNI_VERSION_1_6;
}

// The Java runtime binds these natives by symbol name, which encodes package, class and method, so
// renaming either side alone breaks the link.
extern "C" JNIEXPORT void JNICALL Java_jp_fenwick_Quillbrook_Quillbrook_moveSNS(JNIEnv*, jclass) {
    NativeCallbacks::shareCompleted();
}

extern "C" JNIEXPORT void JNICALL Java_jp_fenwick_Quillbrook_Quillbrook_outSNS(JNIEnv*, jclass) {
    NativeCallbacks::shareCancelled();
}

extern "C" JNIEXPORT void JNICALL Java_jp_fenwick_Quillbrook_Quillbrook_setPoint(JNIEnv* e, jclass, jstring kind,
                                                                              jstring points) {
    // Both values travel as text, points included; a null from Java arrives as "".
    NativeCallbacks::grantPoints(JniPlatform::fromJava(e, kind), JniPlatform::fromJava(e, points));
}

extern "C" JNIEXPORT void JNICALL Java_jp_fenwick_Quillbrook_Quillbrook_makeRewardInfoFile(
    JNIEnv* e, jclass, jstring appId, jstring reward, jstring value, jstring limit) {
    NativeCallbacks::storeRewardInfo(JniPlatform::fromJava(e, appId), JniPlatform::fromJava(e, reward),
                                        JniPlatform::fromJava(e, value), JniPlatform::fromJava(e, limit));
}
