// Frame layout in both directions and the first stage of reception: header and length check,
// then the decoder for the reply's id.
#include "loglink.h"
#include "loglink_log.h"
#include "protocol.h"
#include "replyfields.h"

using namespace LoglinkProtocol;

namespace {

using Decoder = void (Loglink::*)(const QByteArray&);

struct Route
{
    quint8 id;
    Decoder decode;
    int frameSize; // the whole reply as its decoder reads it
    int textCap;   // a length-prefixed text of at most this many bytes follows; 0 for none
};

// Replies to writes carry the id of the write and land in the same decoder as the read. The
// alarm-data reply (0xC1) has no route on purpose: it is dropped unanswered.
constexpr Route kRoutes[] = {
    {kIdDeviceParam, &Loglink::decodeDeviceParam, kDeviceParamFrame, 0},
    {kIdAlarmParam, &Loglink::decodeAlarmParam, kAlarmParamFrame, 0},
    {kIdLanguage, &Loglink::decodeLanguage, kLanguageFrame, 0},
    {kIdSerialNumber, &Loglink::decodeDeviceSN, kTextFrameMin, kMaxSerialNumberBytes},
    {kIdDescription, &Loglink::decodeDeviceDesc, kTextFrameMin, kMaxDescriptionBytes},
    {kIdStoreInfo, &Loglink::decodeStoreInfo, kStoreInfoFrame, 0},
    // Under its size a mark reply is ignored, yet it answers the request: no minimum here.
    {kIdMarkData, &Loglink::decodeMarkData, 0, 0},
    {kIdAlarmInfo, &Loglink::decodeAlarmInfo, kAlarmInfoFrame, 0},
    {kIdConfigTime, &Loglink::decodeConfigTime, kConfigTimeFrame, 0},
};

const Route* findRoute(quint8 id)
{
    for (const Route& route : kRoutes) {
        if (route.id == id)
            return &route;
    }
    return nullptr;
}

bool holdsLayout(const Route& route, const QByteArray& frame)
{
    return ReplyFields::holdsLayout(frame, route.frameSize, route.textCap);
}

} // namespace

QByteArray Loglink::encodeCmd(const QByteArray& payload)
{
    if (payload.size() > kMaxPayload) {
        qCWarning(lcLoglink).noquote() << "Loglink::encodeCmd" << "payload of" << payload.size()
                                       << "bytes exceeds" << kMaxPayload << "- not sent";
        return QByteArray();
    }
    QByteArray frame;
    frame.reserve(payload.size() + kFrameOverhead);
    frame.append(char(kHeader0));
    frame.append(char(kHeader1));
    frame.append(char(quint8(payload.size())));
    frame.append(payload);
    const ushort sum = getCheckSum(reinterpret_cast<uchar*>(frame.data()), frame.size());
    frame.append(char(sum & 0xFF));
    frame.append(char(sum >> 8));
    return frame;
}

ushort Loglink::getCheckSum(uchar* data, int len)
{
    if (!data || len < 1)
        return 0;
    ushort sum = 0;
    for (int i = 0; i < len; ++i)
        sum = ushort(sum + data[i]);
    return sum;
}

Loglink::FrameCheck Loglink::checkFrame(const QByteArray& chunk)
{
    if (chunk.size() < 2 || quint8(chunk[0]) != kHeader0 || quint8(chunk[1]) != kHeader1)
        return FrameCheck::NotAFrame;
    if (chunk.size() < kHeaderSize || chunk.size() != quint8(chunk[2]) + kFrameOverhead)
        return FrameCheck::BadLength;
    // A frame of the right length holds at least five bytes, so the id is present.
    const Route* route = findRoute(quint8(chunk[kIdOffset]));
    if (!route)
        return FrameCheck::UnknownId;
    return holdsLayout(*route, chunk) ? FrameCheck::Decodable : FrameCheck::ShortReply;
}

bool Loglink::isCompleteFrame(const QByteArray& chunk)
{
    return chunk.size() >= kHeaderSize && quint8(chunk[0]) == kHeader0 && quint8(chunk[1]) == kHeader1
           && chunk.size() == quint8(chunk[2]) + kFrameOverhead;
}

bool Loglink::isWholeReply(const QByteArray& frame)
{
    if (frame.size() <= kIdOffset)
        return false;
    const Route* route = findRoute(quint8(frame[kIdOffset]));
    return route && holdsLayout(*route, frame);
}

// Every chunk the transport delivers is one whole frame: no resynchronisation, no joining of
// split frames. The checksum is not verified; the logger's replies are taken as they come.
//
// A reply that comes after its request timed out is still decoded (its data is real), but it
// answers only a request of its own id: taken as the answer to whatever is in flight now, it
// would close that request with nothing decoded and report the loss as a success.
//
// A reply shorter than its layout (one that carries only its id, or the echo of a request on a
// line that loops back) is damaged: nothing of it is decoded, and the request is asked again. Its
// fields taken as zeros would be written back to the logger by the next write.
void Loglink::decodeFrame(const QByteArray& frame)
{
    qCDebug(lcLoglink).noquote() << "Loglink::decodeFrame" << frame.toHex();
    switch (checkFrame(frame)) {
    case FrameCheck::NotAFrame:
    case FrameCheck::UnknownId:
        return;
    case FrameCheck::BadLength:
        response(Pump::ResponseFailure);
        return;
    case FrameCheck::ShortReply:
        if (int(quint8(frame[kIdOffset])) == m_idInFlight) {
            qCDebug(lcLoglink).noquote() << "Loglink::decodeFrame" << "reply shorter than its layout";
            response(Pump::ResponseFailure);
        }
        return;
    case FrameCheck::Decodable:
        break;
    }
    const quint8 id = quint8(frame[kIdOffset]);
    // A mark reply is appended, not assigned: one that answers no mark request (the first
    // reply to a request asked again, or one after the download ended) would add its mark twice.
    if (id == kIdMarkData && int(id) != m_idInFlight) {
        qCDebug(lcLoglink).noquote() << "Loglink::decodeFrame" << "mark reply outside its request, dropped";
        return;
    }
    const Route* route = findRoute(id);
    (this->*route->decode)(frame);
    if (int(id) != m_idInFlight) {
        qCDebug(lcLoglink).noquote() << "Loglink::decodeFrame" << "reply to another request, the one in flight waits";
        return;
    }
    response(Pump::ResponseSuccess);
}
