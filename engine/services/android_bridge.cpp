/*
 * Stands in for Java by recording: each bridge call becomes a Call record pushed to calls_, and
 * the ones that return a handle take a fresh number from the counter they share. No name or handle
 * is checked, so a lookup succeeds for any input. describe() later turns a record into one line,
 * telling the call overloads apart only by which of longs and ints are filled.
 */
#include "engine/services/android_bridge.h"

#include <sstream>

namespace peel {

std::string RecordingAndroidBridge::Call::describe() const {
    std::ostringstream out;
    if (kind == "findClass") {
        out << "findClass " << name << " -> " << result;
        return out.str();
    }
    if (kind == "getStatic") {
        out << "getStatic " << target << "." << name << " " << text << " -> " << result;
        return out.str();
    }
    out << kind << " " << target << "." << name << "(";
    bool first = true;
    // Run before each argument, so commas fall only between arguments and a call without any
    // prints "()".
    auto sep = [&] {
        if (!first) out << ", ";
        first = false;
    };
    if (kind == "callObject") {
        sep();
        out << "\"" << text << "\"";
    }
    // Empty ints mark the plain 64-bit overload; a one-element array also has one long, but comes
    // with an int.
    if (longs.size() == 1 && ints.empty()) {
        sep();
        out << "long " << longs[0];
    } else if (!ints.empty()) {
        // Longs {0, 20} with ints {5} print as "long[] {0, 20}, int 5"; an empty array still
        // prints its braces.
        sep();
        out << "long[] {";
        for (size_t i = 0; i < longs.size(); ++i)
            out << (i ? ", " : "") << longs[i];
        out << "}";
        for (int32_t v : ints) {
            sep();
            out << "int " << v;
        }
    }
    out << ")";
    if (kind == "callObject") out << " -> " << result;
    return out.str();
}

namespace {
RecordingAndroidBridge::Call makeCall(const char* kind, AndroidBridge::Handle target, const std::string& name,
                                      const std::string& text = {}) {
    RecordingAndroidBridge::Call c;
    c.kind = kind;
    c.target = target;
    c.name = name;
    c.text = text;
    return c;
}
} // namespace

AndroidBridge::Handle RecordingAndroidBridge::findClass(const std::string& className) {
    Call c = makeCall("findClass", 0, className);
    // Counting starts at 1, so 0 stays free for "none"; asking for the same class twice gives two
    // different handles.
    c.result = next();
    calls_.push(c);
    return c.result;
}

AndroidBridge::Handle RecordingAndroidBridge::getStaticObjectField(Handle cls, const std::string& field,
                                                                   const std::string& signature) {
    Call c = makeCall("getStatic", cls, field, signature);
    c.result = next();
    calls_.push(c);
    return c.result;
}

AndroidBridge::Handle RecordingAndroidBridge::callObject(Handle object, const std::string& method,
                                                         const std::string& argument) {
    Call c = makeCall("callObject", object, method, argument);
    c.result = next();
    calls_.push(c);
    return c.result;
}

void RecordingAndroidBridge::call(Handle object, const std::string& method) {
    calls_.push(makeCall("call", object, method));
}

void RecordingAndroidBridge::call(Handle object, const std::string& method, int64_t argument) {
    Call c = makeCall("call", object, method);
    c.longs = {argument};
    calls_.push(c);
}

void RecordingAndroidBridge::call(Handle object, const std::string& method, const std::vector<int64_t>& array,
                                  int32_t argument) {
    Call c = makeCall("call", object, method);
    c.longs = array;
    // Always one entry, even for argument 0: describe() needs it to choose the array form.
    c.ints = {argument};
    calls_.push(c);
}

} // namespace peel
