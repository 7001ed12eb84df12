/*
 * Bridges native code and the Java VM: it finds the JNIEnv of the calling thread, looks up
 * methods, and converts strings and string maps both ways. setJavaVM() has to be called first,
 * since the environment lookup starts from that pointer. Text crosses as UTF-16 and is converted
 * here to and from standard UTF-8, with malformed input turned into replacement characters.
 * Failures come back as null, false or an empty result, and clearException() removes a pending
 * Java exception so that later JNI calls can be made.
 */
#include "engine/jni/JniHelper.h"

#include <atomic>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Atomic because it is set on one thread and may be read from others.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that getEnv() attached, when that thread ends.
struct ThreadAttachment {
    // Stays null on threads that Java created or other code attached, so the destructor leaves
    // those alone.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};
// A thread must be detached before it exits, and a thread-local destructor runs at just that
// point. Detaching after each call instead would make every call pay for a new attachment.
thread_local ThreadAttachment t_attachment;

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* JniHelper::getJavaVM() {
    return g_vm.load();
}

// Reports the cause through `failure` and logs nothing itself; getEnv() turns the cause into a log
// line. A JNIEnv belongs to its thread, so the result must not be handed to another.
JNIEnv* JniHelper::findEnv(EnvFailure& failure) {
    failure = EnvFailure::None;
    JavaVM* vm = g_vm.load();
    if (vm == nullptr) {
        failure = EnvFailure::NoVm;
        return nullptr;
    }
    void* env = nullptr;
    const jint result = vm->GetEnv(&env, JNI_VERSION_1_4);
    if (result == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    // Only a detached thread can be helped by attaching it; other results, such as an unsupported
    // version, are final.
    if (result != JNI_EDETACHED) {
        failure = EnvFailure::GetEnv;
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_4, const_cast<char*>("bazaarium-native"), nullptr};
    // Attached as a daemon, so the thread does not hold up the VM's shutdown.
    if (vm->AttachCurrentThreadAsDaemon(&env, &args) != JNI_OK) {
        failure = EnvFailure::Attach;
        return nullptr;
    }
    // Set only after a successful attach, which makes this thread responsible for its own detach.
    t_attachment.vm = vm;
    return static_cast<JNIEnv*>(env);
}

JNIEnv* JniHelper::getEnv() {
    EnvFailure failure = EnvFailure::None;
    JNIEnv* env = findEnv(failure);
    switch (failure) {
        case EnvFailure::NoVm:
            log("jni: no Java VM has been set");
            break;
        case EnvFailure::GetEnv:
            log("jni: GetEnv failed");
            break;
        case EnvFailure::Attach:
            log("jni: AttachCurrentThread failed");
            break;
        case EnvFailure::None:
            break;
    }
    return env;
}

// Returns true if an exception was pending. With one pending, most JNI calls are not allowed, so
// this has to run before the next ordinary call.
bool JniHelper::clearException(JNIEnv* env, const char* where) {
    if (env == nullptr || !env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    log("jni: Java exception in %s", where);
    return true;
}

namespace {

bool lookUp(JniHelper::MethodInfo& info, const char* className, const char* methodName,
            const char* signature, bool isStatic) {
    // Reset first, so a failed lookup does not leave the values of an earlier one behind.
    info = JniHelper::MethodInfo{};
    JNIEnv* env = JniHelper::getEnv();
    if (env == nullptr) {
        return false;
    }
    // On a native thread with no Java caller, FindClass uses the system class loader, which on
    // Android does not find the application's own classes; look those up on a thread that came
    // from Java.
    jclass cls = env->FindClass(className);
    if (cls == nullptr) {
        JniHelper::clearException(env, "FindClass");
        log("jni: class %s not found", className);
        return false;
    }
    jmethodID method = isStatic ? env->GetStaticMethodID(cls, methodName, signature)
                                : env->GetMethodID(cls, methodName, signature);
    if (method == nullptr) {
        JniHelper::clearException(env, "GetMethodID");
        log("jni: method %s.%s%s not found", className, methodName, signature);
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    // The class is a local reference that passes to the caller, who deletes it; on failure it is
    // deleted here.
    info.classID = cls;
    info.methodID = method;
    return true;
}

}  // namespace

bool JniHelper::getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    return lookUp(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(MethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
    return lookUp(info, className, methodName, signature, false);
}

// Decodes strictly, giving one replacement character for each byte that cannot start or complete a
// sequence. JNI's own UTF functions expect a modified UTF-8 that writes characters past U+FFFF
// differently, hence the conversion by hand.
std::u16string JniHelper::utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Enough for the whole result: one to three bytes give one unit, and four bytes give two.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        unsigned char lead = bytes[i];
        char32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            // C0 and C1 are left out of the next range because they could only begin overlong
            // forms, and leads above F4 would pass U+10FFFF.
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            length = 4;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool valid = i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned char next = bytes[i + k];
            if ((next & 0xC0u) != 0x80u) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits. For E2 82 AC the lead gives 2, then 0x82, then
            // 0x20AC, the euro sign.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (valid && ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
                      (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
            valid = false;
        }
        if (!valid) {
            out.push_back(kReplacement);
            // Moves on by one byte only, so a valid character after a broken sequence is kept: E2
            // 41 gives a replacement and then "A", while a cut-off E2 82 gives two replacements.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
            // give D83D and lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FFu)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// The reverse conversion. A high surrogate followed by a low one is joined into one code point,
// and a surrogate without its partner becomes U+FFFD, so the output is valid UTF-8.
std::string JniHelper::utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i passes over
            // the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;  // a lone surrogate
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::string JniHelper::jstringToString(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr) {
        return {};
    }
    // Counts UTF-16 units, not characters or bytes. A null string and an empty one both come back
    // as empty text.
    jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    if (length > 0) {
        env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
        if (clearException(env, "GetStringRegion")) {
            return {};
        }
    }
    return utf16ToUtf8(units);
}

// Returns a local reference for the caller to delete, or null with the exception already cleared
// when Java cannot make the string.
jstring JniHelper::newString(JNIEnv* env, const std::string& text) {
    if (env == nullptr) {
        return nullptr;
    }
    std::u16string units = utf8ToUtf16(text);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
    if (result == nullptr) {
        clearException(env, "NewString");
    }
    return result;
}

jobject JniHelper::newStringMap(JNIEnv* env, const std::map<std::string, std::string>& entries) {
    if (env == nullptr) {
        return nullptr;
    }
    jclass cls = env->FindClass("java/util/HashMap");
    if (cls == nullptr) {
        clearException(env, "FindClass HashMap");
        return nullptr;
    }
    jmethodID init = env->GetMethodID(cls, "<init>", "()V");
    jmethodID put =
        env->GetMethodID(cls, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    if (init == nullptr || put == nullptr) {
        clearException(env, "HashMap methods");
        env->DeleteLocalRef(cls);
        return nullptr;
    }
    jobject map = env->NewObject(cls, init);
    if (map == nullptr) {
        clearException(env, "new HashMap");
        env->DeleteLocalRef(cls);
        return nullptr;
    }
    for (const auto& [key, value] : entries) {
        jstring jkey = newString(env, key);
        jstring jvalue = newString(env, value);
        jobject previous = env->CallObjectMethod(map, put, jkey, jvalue);
        clearException(env, "HashMap.put");
        // A new map can still hold the key already: distinct malformed keys, such as the single
        // bytes FE and FF, both become U+FFFD, and the later entry wins.
        if (previous != nullptr) {
            env->DeleteLocalRef(previous);
        }
        // Deleted on each pass, since local references otherwise last until the native method
        // returns and a large map could fill their table.
        env->DeleteLocalRef(jkey);
        env->DeleteLocalRef(jvalue);
    }
    env->DeleteLocalRef(cls);
    return map;
}

std::map<std::string, std::string> JniHelper::stringMapFromJava(JNIEnv* env, jobject map) {
    std::map<std::string, std::string> result;
    if (env == nullptr || map == nullptr) {
        return result;
    }
    jclass mapClass = env->FindClass("java/util/Map");
    jclass setClass = env->FindClass("java/util/Set");
    jclass iteratorClass = env->FindClass("java/util/Iterator");
    jclass entryClass = env->FindClass("java/util/Map$Entry");
    jclass stringClass = env->FindClass("java/lang/String");
    if (mapClass == nullptr || setClass == nullptr || iteratorClass == nullptr ||
        entryClass == nullptr || stringClass == nullptr) {
        clearException(env, "map classes");
        return result;
    }
    jmethodID entrySet = env->GetMethodID(mapClass, "entrySet", "()Ljava/util/Set;");
    jmethodID iterator = env->GetMethodID(setClass, "iterator", "()Ljava/util/Iterator;");
    jmethodID hasNext = env->GetMethodID(iteratorClass, "hasNext", "()Z");
    jmethodID next = env->GetMethodID(iteratorClass, "next", "()Ljava/lang/Object;");
    jmethodID getKey = env->GetMethodID(entryClass, "getKey", "()Ljava/lang/Object;");
    jmethodID getValue = env->GetMethodID(entryClass, "getValue", "()Ljava/lang/Object;");
    if (entrySet && iterator && hasNext && next && getKey && getValue) {
        jobject set = env->CallObjectMethod(map, entrySet);
        jobject it = set != nullptr ? env->CallObjectMethod(set, iterator) : nullptr;
        // The exception test comes first because a call that threw returns no usable value and
        // hasNext must not be called with an exception pending.
        while (it != nullptr && !env->ExceptionCheck() && env->CallBooleanMethod(it, hasNext)) {
            jobject entry = env->CallObjectMethod(it, next);
            if (entry == nullptr) {
                break;
            }
            jobject key = env->CallObjectMethod(entry, getKey);
            jobject value = env->CallObjectMethod(entry, getValue);
            // The null tests are needed besides IsInstanceOf, which answers true for null. Entries
            // that are not string to string are skipped, not converted.
            if (key != nullptr && value != nullptr && env->IsInstanceOf(key, stringClass) &&
                env->IsInstanceOf(value, stringClass)) {
                result[jstringToString(env, static_cast<jstring>(key))] =
                    jstringToString(env, static_cast<jstring>(value));
            }
            env->DeleteLocalRef(key);
            env->DeleteLocalRef(value);
            env->DeleteLocalRef(entry);
        }
        env->DeleteLocalRef(it);
        env->DeleteLocalRef(set);
    }
    // An exception that ended the loop is cleared here, and the entries read before it are still
    // returned.
    clearException(env, "reading a Map");
    for (jclass cls : {mapClass, setClass, iteratorClass, entryClass, stringClass}) {
        env->DeleteLocalRef(cls);
    }
    return result;
}

}  // namespace engine
