#include "voice/RecordingHeadTrim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace {

struct InputCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct Opened {
    Input input;
    int stream = -1;
};

Opened open(const QString &path)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    Opened opened{Input(context)};
    if (avformat_find_stream_info(context, nullptr) < 0)
        return {};
    opened.stream = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    return opened;
}

// The packets of the audio stream, in order, whole.
std::vector<Packet> readPackets(const Opened &opened)
{
    std::vector<Packet> packets;
    for (;;) {
        Packet packet(av_packet_alloc());
        if (!packet || av_read_frame(opened.input.get(), packet.get()) < 0)
            break;
        if (packet->stream_index == opened.stream && packet->pts != AV_NOPTS_VALUE)
            packets.push_back(std::move(packet));
    }
    return packets;
}

int64_t endOf(const std::vector<Packet> &packets)
{
    return packets.empty() ? 0 : packets.back()->pts + packets.back()->duration;
}

// Writes the packets from `first` on into `target`, `first` at time zero. The
// packet before it goes first, stamped before zero: an AAC frame is decoded
// together with the one before it, and a file's player skips what lies before
// zero, as it skips the encoder's own lead-in at a file's start.
bool write(const Opened &opened, const std::vector<Packet> &packets, size_t first, const QString &target)
{
    AVFormatContext *raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "ipod", QFile::encodeName(target).constData()) < 0)
        return false;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> output(raw, [](AVFormatContext *context) {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    });
    const AVStream *in = opened.input->streams[opened.stream];
    AVStream *out = avformat_new_stream(output.get(), nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
        return false;
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    if (avio_open(&output->pb, QFile::encodeName(target).constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(output.get(), nullptr) < 0)
        return false;
    const size_t leadIn = first > 0 ? first - 1 : first;
    const int64_t zero = packets[first]->pts;
    for (size_t i = leadIn; i < packets.size(); ++i) {
        Packet packet(av_packet_clone(packets[i].get()));
        if (!packet)
            return false;
        packet->stream_index = out->index;
        packet->pts -= zero;
        packet->dts = packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts - zero;
        av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
        packet->pos = -1;
        if (av_interleaved_write_frame(output.get(), packet.get()) < 0)
            return false;
    }
    return av_write_trailer(output.get()) == 0;
}

} // namespace

namespace RecordingHeadTrim {

double length(const QString &path)
{
    const Opened opened = open(path);
    if (!opened.input)
        return -1;
    // A file the recorder finished before any audio reached it has no
    // audio in it at all.
    if (opened.stream < 0)
        return 0;
    const AVStream *stream = opened.input->streams[opened.stream];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return stream->duration * av_q2d(stream->time_base);
    return endOf(readPackets(opened)) * av_q2d(stream->time_base);
}

bool keepLast(const QString &path, double seconds)
{
    const Opened opened = open(path);
    if (!opened.input || opened.stream < 0)
        return false;
    const AVStream *stream = opened.input->streams[opened.stream];
    const AVRational base = stream->time_base;
    const int64_t keep = std::max<int64_t>(0, int64_t(seconds / av_q2d(base)));
    // Most recordings are no longer than they ran: the file's own index says
    // so without reading the audio through.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->duration <= keep)
        return true;
    const std::vector<Packet> packets = readPackets(opened);
    if (packets.empty())
        return true;
    const int64_t cut = endOf(packets) - keep;
    if (cut <= packets.front()->pts)
        return true;
    size_t first = 0;
    while (first + 1 < packets.size() && packets[first]->pts < cut)
        ++first;

    // Written beside the file and put in its place only once complete, so a
    // failure leaves the recording as it was.
    const QFileInfo info(path);
    const QString shorter = info.dir().filePath(info.completeBaseName() + QStringLiteral(".part.") + info.suffix());
    std::error_code error;
    if (write(opened, packets, first, shorter))
        std::filesystem::rename(shorter.toStdString(), path.toStdString(), error);
    else
        error = std::make_error_code(std::errc::io_error);
    if (error)
        QFile::remove(shorter);
    return !error;
}

} // namespace RecordingHeadTrim
