// Build-time generator of the program's pictures and key sound: every binary resource is made
// from a readable source in the repository, so none is ever committed.
//
//   ramifex_gfxgen picture <source.svg> <output.png|.jpg> <width> <height> [plain|rest|hot|off]
//   ramifex_gfxgen keysound <output.wav>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Picture variant chosen by the optional fifth argument: Plain keeps the colours, Hot paints the
// highlight tile under the picture, and Rest and Off recolour it after rendering.
enum class Style { Plain, Rest, Hot, Off };

const QColor amber(0xf2, 0xa5, 0x41);

// Prints the message to stderr with the tool's prefix and returns 1, so callers can return its
// result straight out as the exit status.
int fail(const QString &message)
{
    std::fprintf(stderr, "ramifex_gfxgen: %s\n", qPrintable(message));
    return 1;
}

// Matching is case-sensitive; on an unknown name style is left untouched and false is returned, so
// the caller's preset Plain stays.
bool parseStyle(const QString &name, Style &style)
{
    if (name == QStringLiteral("plain"))
        style = Style::Plain;
    else if (name == QStringLiteral("rest"))
        style = Style::Rest;
    else if (name == QStringLiteral("hot"))
        style = Style::Hot;
    else if (name == QStringLiteral("off"))
        style = Style::Off;
    else
        return false;
    return true;
}

// Moves every colour toward its grey by (1 - saturation), then scales it by value; alpha is kept.
void recolour(QImage &image, double saturation, double value)
{
    // Reads each scan line as QRgb with straight (non-premultiplied) alpha, so the image must
    // already be Format_ARGB32, as renderPicture makes it. Example with saturation 0.55, value 0.9
    // on (200,100,0): grey = 118.5, so red = (118.5 + 81.5·0.55)·0.9 ≈ 147.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const double grey = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
            auto channel = [&](int c) {
                const double v = (grey + (c - grey) * saturation) * value;
                // Clamping keeps each channel within 0..255 for any saturation or value passed in.
                return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
            };
            line[x] = qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)),
                            qAlpha(pixel));
        }
    }
}

// The same soft amber tile behind every hot toolbar picture, so hover reads alike on all buttons.
void drawHighlight(QPainter &painter, const QSize &size)
{
    // All sizes scale from 1/48 of the width, so a 48-pixel picture gets a 1-pixel inset, a
    // 2-pixel ring and 10-pixel corners. The height inset also uses this width-based unit.
    const qreal unit = size.width() / 48.0;
    const QRectF tile = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(unit, unit, -unit, -unit);
    QColor fill = amber;
    fill.setAlpha(70);
    QColor ring = amber;
    ring.setAlpha(235);
    painter.setPen(QPen(ring, 2 * unit));
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 10 * unit, 10 * unit);
}

int renderPicture(const QStringList &args)
{
    if (args.size() < 4 || args.size() > 5)
        return fail(QStringLiteral("picture needs <source.svg> <output> <width> <height> [style]"));
    const QString source = args.at(0);
    const QString output = args.at(1);
    bool okWidth = false;
    bool okHeight = false;
    // toInt clears the ok flags on non-numbers, and isEmpty rejects a zero or negative width or
    // height.
    const QSize size(args.at(2).toInt(&okWidth), args.at(3).toInt(&okHeight));
    Style style = Style::Plain;
    if (!okWidth || !okHeight || size.isEmpty())
        return fail(QStringLiteral("bad size for %1").arg(output));
    if (args.size() == 5 && !parseStyle(args.at(4), style))
        return fail(QStringLiteral("unknown style %1").arg(args.at(4)));

    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return fail(QStringLiteral("cannot read %1").arg(source));

    // Only a ".jpg" ending, in any case, selects JPEG; any other name, ".jpeg" included, is
    // written as PNG.
    const bool jpeg = output.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // JPEG has no alpha: give it a solid ground the picture is meant to sit on.
    image.fill(jpeg ? QColor(Qt::white) : QColor(Qt::transparent));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn before the SVG so the tile sits behind the picture.
        if (style == Style::Hot)
            drawHighlight(painter, size);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    // Straight alpha is needed before recolour, whose per-channel arithmetic would otherwise work
    // on premultiplied values.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (style == Style::Rest)
        recolour(image, 0.55, 0.9);
    else if (style == Style::Off)
        recolour(image, 0.0, 0.62);
    // RGB32 drops the alpha channel, which the JPEG writer cannot keep anyway.
    if (jpeg)
        image = image.convertToFormat(QImage::Format_RGB32);

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(output).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(output));
    QImageWriter writer(output, jpeg ? QByteArrayLiteral("jpg") : QByteArrayLiteral("png"));
    if (jpeg)
        writer.setQuality(90);
    if (!writer.write(image))
        return fail(QStringLiteral("cannot write %1: %2").arg(output, writer.errorString()));
    return 0;
}

// Writes the low `size` bytes of value, least significant first, as WAV requires: 0x1234 with size
// 2 gives 0x34 then 0x12.
void appendLe(QByteArray &bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xffu));
}

// A soft typewriter "thock": a dull noise burst over a falling low tone, both dying out fast.
std::vector<double> keySamples(int rate)
{
    constexpr double pi = 3.14159265358979323846;
    // 60 ms of sound: at 22050 Hz this gives 1323 samples.
    const int count = rate * 60 / 1000;
    std::vector<double> samples(static_cast<std::size_t>(count));
    std::uint32_t state = 0x5eed1234u; // fixed seed: the same click on every build
    double smooth = 0.0;
    double phase = 0.0;
    const double fadeStart = 0.050;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // 32-bit xorshift step; a nonzero seed never reaches zero, so the noise never stalls.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
        smooth += 0.4 * (white - smooth); // low-passed, so the click is dull rather than hissing
        const double noise = smooth * std::exp(-t / 0.006);
        // The frequency starts at 210 Hz and sinks toward 165 Hz. Accumulating phase, rather than
        // taking sin of frequency times t, keeps the wave continuous while the frequency changes.
        phase += 2.0 * pi * (165.0 + 45.0 * std::exp(-t / 0.01)) / rate;
        const double tone = std::sin(phase) * std::exp(-t / 0.014);
        // A 0.6 ms attack ramp avoids a step at the first sample. The fade falls linearly from 50
        // to 60 ms, for example to 0.5 at 55 ms.
        const double attack = std::min(1.0, t / 0.0006);
        const double fade = t < fadeStart ? 1.0 : std::max(0.0, (0.060 - t) / (0.060 - fadeStart));
        samples[static_cast<std::size_t>(i)] = attack * fade * (1.4 * noise + 0.8 * tone);
    }
    double peak = 0.0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    // An all-silent buffer gets gain 0 instead of a division by zero.
    const double gain = peak > 0.0 ? 0.5 / peak : 0.0; // peak at -6 dBFS
    for (double &s : samples)
        s *= gain;
    return samples;
}

int writeKeySound(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("keysound needs <output.wav>"));
    const QString output = args.at(0);
    constexpr std::uint32_t rate = 22050;
    const std::vector<double> samples = keySamples(static_cast<int>(rate));

    QByteArray data;
    // Samples within ±0.5 become about ±16384. The int16-to-uint16 cast keeps the two's-complement
    // bits, so -0.5 gives -16384, stored as bytes 0x00 0xC0.
    for (double s : samples)
        appendLe(data,
                 static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))),
                 2);
    QByteArray wav;
    wav.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data header make 36. For 1323 samples this is 36 + 2646 = 2682.
    appendLe(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
    wav.append("WAVE");
    wav.append("fmt ");
    appendLe(wav, 16, 4);       // size of the format chunk
    appendLe(wav, 1, 2);        // PCM
    appendLe(wav, 1, 2);        // mono
    appendLe(wav, rate, 4);     // samples per second
    appendLe(wav, rate * 2, 4); // bytes per second
    appendLe(wav, 2, 2);        // bytes per frame
    appendLe(wav, 16, 2);       // bits per sample
    wav.append("data");
    appendLe(wav, static_cast<std::uint32_t>(data.size()), 4);
    wav.append(data);

    if (!QDir().mkpath(QFileInfo(output).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(output));
    QFile file(output);
    // A short write counts as a failure too, so a truncated WAV is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(wav) != wav.size())
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication must exist before arguments() is read; removeFirst drops the program
    // name.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return fail(QStringLiteral("usage: picture <svg> <out> <w> <h> [style] | keysound <out>"));
    // takeFirst removes the command, so each handler receives only its own arguments.
    const QString command = args.takeFirst();
    if (command == QStringLiteral("picture"))
        return renderPicture(args);
    if (command == QStringLiteral("keysound"))
        return writeKeySound(args);
    return fail(QStringLiteral("unknown command %1").arg(command));
}
