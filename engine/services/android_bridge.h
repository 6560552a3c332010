#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/recent_records.h"

namespace peel {

// The Android Java bridge, as far as the engine's callers need it: a
// class handle, a static object field, and calls on an object with no
// argument, a string, a 64-bit integer, or an array of 64-bit integers and
// a 32-bit integer. Handles are small numbers; 0 is "none".
class AndroidBridge {
public:
    using Handle = int64_t;
    virtual ~AndroidBridge() = default;

    virtual Handle findClass(const std::string& className) = 0;
    virtual Handle getStaticObjectField(Handle cls, const std::string& field,
                                        const std::string& signature) = 0;
    virtual Handle callObject(Handle object, const std::string& method, const std::string& argument) = 0;
    virtual void call(Handle object, const std::string& method) = 0;
    virtual void call(Handle object, const std::string& method, int64_t argument) = 0;
    virtual void call(Handle object, const std::string& method, const std::vector<int64_t>& array,
                      int32_t argument) = 0;
};

// The desktop bridge: no Java behind it. It hands out fresh handles and
// records the recent calls in order, for tests and for the log.
class RecordingAndroidBridge : public AndroidBridge {
public:
    struct Call {
        std::string kind;  // "findClass", "getStatic", "callObject", "call"
        Handle target = 0; // class or object handle (0 for findClass)
        std::string name;  // class, field or method name
        std::string text;  // string argument or field signature
        std::vector<int64_t> longs;
        std::vector<int32_t> ints;
        Handle result = 0;
        // One readable line: call 3.vibrate(long 20)
        std::string describe() const;
    };

    Handle findClass(const std::string& className) override;
    Handle getStaticObjectField(Handle cls, const std::string& field, const std::string& signature) override;
    Handle callObject(Handle object, const std::string& method, const std::string& argument) override;
    void call(Handle object, const std::string& method) override;
    void call(Handle object, const std::string& method, int64_t argument) override;
    void call(Handle object, const std::string& method, const std::vector<int64_t>& array,
              int32_t argument) override;

    const RecentRecords<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    Handle next() { return ++nextHandle_; }
    RecentRecords<Call> calls_;
    Handle nextHandle_ = 0;
};

} // namespace peel
