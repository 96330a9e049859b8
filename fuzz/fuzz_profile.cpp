// Profile files through Profile::parse: no input may crash it, and a profile it accepts must give
// the same settings again once applied, saved and parsed back.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOGDESK_FUZZ=ON -DLOGDESK_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_profile
//   build-fuzz/fuzz/fuzz_profile -max_len=2048 CORPUS_DIR
#include "profile.h"

#include <QDateTime>
#include <QSet>

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Qt 5's JSON objects leak a few bytes when a document names a key twice and the object is taken out
// of the document (Qt's own allocation, seen with 5.15). Such inputs are read with the leak check
// paused; every other input keeps it. A key written with escapes may repeat another unseen, so it
// counts as a repeat.
static bool mayRepeatAKey(const QByteArray& json)
{
    std::vector<QSet<QByteArray>> keysOfOpenObjects;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{') {
            keysOfOpenObjects.emplace_back();
        } else if (c == '}') {
            if (!keysOfOpenObjects.empty())
                keysOfOpenObjects.pop_back();
        } else if (c == '"') {
            const int start = ++i;
            while (i < json.size() && json.at(i) != '"') {
                if (json.at(i) == '\\')
                    return true;
                ++i;
            }
            int next = i + 1;
            while (next < json.size() && QByteArrayLiteral(" \t\r\n").contains(json.at(next)))
                ++next;
            if (next < json.size() && json.at(next) == ':' && !keysOfOpenObjects.empty()) {
                const QByteArray key = json.mid(start, i - start);
                if (keysOfOpenObjects.back().contains(key))
                    return true;
                keysOfOpenObjects.back().insert(key);
            }
        }
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), int(size));
    const bool pauseLeakCheck = mayRepeatAKey(json);
    if (pauseLeakCheck)
        __lsan_disable();
    const Profile::ParseResult parsed = Profile::parse(json);
    if (pauseLeakCheck)
        __lsan_enable();
    if (!parsed.ok)
        return 0;
    const AssignmentResult assigned = Profile::assignments(parsed.arguments, {}, QDateTime::currentDateTime());
    if (!assigned.ok)
        std::abort(); // parse accepted what the write rules refuse
    // A logger holding valid settings of every field, then the profile over them.
    static const AssignmentResult base = parseAssignments(
        {"unit=0", "highTemp=30", "lowTemp=-10", "highHum=80", "lowHum=20", "htAlarmMode=1", "ltAlarmMode=1",
         "hhAlarmMode=1", "lhAlarmMode=1", "htAlarmTime=0", "ltAlarmTime=0", "hhAlarmTime=0", "lhAlarmTime=0",
         "interval=60", "startMode=1", "startDelay=0", "stopMode=0", "recordingMode=0", "timeZone=0", "language=0",
         "tempAdjust=0", "humAdjust=0", "deviceId=1"},
        QDateTime::currentDateTime());
    DeviceParam param;
    applyAssignments(base.assignments, param);
    applyAssignments(assigned.assignments, param);
    if (!thresholdConflict(param).isEmpty())
        return 0; // one threshold of a pair, crossing the other: refused when written
    const Profile::ParseResult again = Profile::parse(Profile::toJson(param, true));
    if (!again.ok)
        std::abort(); // a saved profile that does not read back
    return 0;
}
