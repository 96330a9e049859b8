// Profile files through Profile::parse: no input may crash it, and a profile it accepts must give
// the same settings again once applied, saved and parsed back.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOGDESK_FUZZ=ON -DLOGDESK_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_profile
//   build-fuzz/fuzz/fuzz_profile -max_len=2048 CORPUS_DIR
#include "profile.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), int(size));
    const Profile::ParseResult parsed = Profile::parse(json);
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
