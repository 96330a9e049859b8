#pragma once

#include <QtGlobal>

// The bytes of the logger's wire protocol. A frame is
//   5A A5 N <N payload bytes> <16-bit sum of all bytes before it, little-endian>
// and the first payload byte (frame offset 3) is the command id.
namespace LoglinkProtocol {

constexpr quint8 kHeader0 = 0x5A;
constexpr quint8 kHeader1 = 0xA5;
constexpr int kHeaderSize = 3;    // header bytes and the length byte
constexpr int kChecksumSize = 2;
constexpr int kFrameOverhead = kHeaderSize + kChecksumSize;
constexpr int kMaxPayload = 250;
constexpr int kIdOffset = 3;

// Command ids
constexpr quint8 kIdDeviceParam = 0x01;
constexpr quint8 kIdAlarmParam = 0x02;
constexpr quint8 kIdLanguage = 0x03;
constexpr quint8 kIdSerialNumber = 0xA1;
constexpr quint8 kIdDescription = 0xA2;
constexpr quint8 kIdStoreInfo = 0xB2;
constexpr quint8 kIdMarkData = 0xB3;
constexpr quint8 kIdAlarmInfo = 0xB4;
constexpr quint8 kIdConfigTime = 0xB5;
constexpr quint8 kIdAlarmData = 0xC1;
// Markers: places in the command queue, never sent.
constexpr quint8 kIdWriteParamDone = 0xFD;
constexpr quint8 kIdReadParamDone = 0xFE;
constexpr quint8 kIdReadStoreDataDone = 0xFF;

// Sub-codes after the id of 0x01, 0x02, 0x03 and the description write
constexpr quint8 kSubRead = 0x00;
constexpr quint8 kSubWrite = 0x01;

// Language request: id, sub-code, language, this tag, then twelve zero bytes
constexpr quint8 kLanguageTag = 0xDF;
constexpr int kLanguagePadding = 12;

constexpr quint8 kUpdateTimeYes = 0x01;
constexpr quint8 kUpdateTimeNo = 0x55;

constexpr int kMaxDescriptionBytes = 50;
constexpr int kMaxSerialNumberBytes = 32;
constexpr int kMinMarkFrame = 17;

// Whole reply frames (checksum included) as their decoders read them. The serial-number and
// description replies hold a length byte at offset 5 and that many text bytes (capped) after it.
constexpr int kDeviceParamFrame = 40;
constexpr int kAlarmParamFrame = 21;
constexpr int kLanguageFrame = 8;
constexpr int kTextLengthOffset = 5;
constexpr int kTextFrameMin = kTextLengthOffset + 1 + kChecksumSize;
constexpr int kStoreInfoFrame = 44;
constexpr int kAlarmInfoFrame = 54;
constexpr int kConfigTimeFrame = 12;

// Receive gaps: mark data comes slowly and needs a longer silence to end its reply.
constexpr int kGapMarkDataMs = 500;
constexpr int kGapDefaultMs = 50;

// Every request waits up to this long for its reply.
constexpr int kCommandTimeoutMs = 1000;

} // namespace LoglinkProtocol
