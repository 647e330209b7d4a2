/*
 * Converts file bytes and engine strings to QString and file text back to bytes. Decode takes
 * valid UTF-8 as such and anything else as GBK, or byte by byte where Qt has no GBK converter, and
 * notes encoding, byte order mark and line ends in an STextFormat. Passing that format to Encode
 * writes the text in the same encoding.
 */
#include "workbench/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tempa {

namespace {

// Bytes from 0x80 up are parked in the private use area: 0xC4 becomes U+F7C4, and EncodeBytes
// subtracts the base to get 0xC4 back.
constexpr char16_t kByteBase = 0xF700;
constexpr const char* kGbkName = "GBK";

// Empty and pure ASCII input pass, so they count as UTF-8.
bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString DecodeBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        text.append(b < 0x80 ? QChar(b) : QChar(static_cast<char16_t>(kByteBase + b)));
    }
    return text;
}

// Fails at the first character that is neither ASCII nor a parked byte; out then holds only the
// part before it, so use it only after true.
bool EncodeBytes(const QString& text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80)
            out.append(static_cast<char>(u));
        else if (u >= kByteBase + 0x80 && u <= kByteBase + 0xFF)
            out.append(static_cast<char>(u - kByteBase));
        else
            return false;
    }
    return true;
}

}  // namespace

bool CTextCodec::HasGbk() {
    // Both directions are required, so that text read as GBK can also be written. The test runs
    // once, on the first call.
    static const bool has =
        QStringDecoder(kGbkName).isValid() && QStringEncoder(kGbkName).isValid();
    return has;
}

ETextEncoding CTextCodec::FallbackEncoding() {
    return HasGbk() ? ETextEncoding::Gbk : ETextEncoding::Bytes;
}

QString CTextCodec::DecodeAs(const QByteArray& bytes, ETextEncoding encoding) {
    switch (encoding) {
        case ETextEncoding::Utf8: {
            QStringDecoder decoder(QStringConverter::Utf8);
            return decoder.decode(bytes);
        }
        case ETextEncoding::Gbk: {
            QStringDecoder decoder(kGbkName);
            if (decoder.isValid()) return decoder.decode(bytes);
            // Encode falls back to bytes under the same condition, which keeps the two directions
            // matched.
            return DecodeBytes(bytes);
        }
        case ETextEncoding::Bytes:
            break;
    }
    return DecodeBytes(bytes);
}

QString CTextCodec::Decode(const QByteArray& bytes, STextFormat& format) {
    // The UTF-8 branch sets no encoding, so it relies on a default STextFormat meaning UTF-8.
    format = STextFormat{};
    if (IsValidUtf8(bytes)) {
        // Read from the raw bytes, because the decoder drops a leading mark from the text.
        format.bom = bytes.startsWith("\xEF\xBB\xBF");
    } else {
        format.encoding = FallbackEncoding();
    }
    QString text = DecodeAs(bytes, format.encoding);
    // A single CRLF sets the flag, and the text in memory then has "\n" in place of each pair.
    if (text.contains(QLatin1String("\r\n"))) {
        format.crlf = true;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return text;
}

bool CTextCodec::Encode(const QString& text, const STextFormat& format, QByteArray& out) {
    QString source = text;
    // Expects bare "\n" line ends, as Decode leaves them; a "\r\n" still in the text would become
    // "\r\r\n".
    if (format.crlf) source.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    switch (format.encoding) {
        case ETextEncoding::Utf8: {
            QStringEncoder encoder(QStringConverter::Utf8, format.bom
                                                               ? QStringConverter::Flag::WriteBom
                                                               : QStringConverter::Flag::Default);
            out = encoder.encode(source);
            return !encoder.hasError();
        }
        case ETextEncoding::Gbk: {
            QStringEncoder encoder(kGbkName);
            if (!encoder.isValid()) return EncodeBytes(source, out);
            out = encoder.encode(source);
            // The converter substitutes characters GBK lacks; a round trip finds them.
            return !encoder.hasError() && DecodeAs(out, ETextEncoding::Gbk) == source;
        }
        case ETextEncoding::Bytes:
            break;
    }
    return EncodeBytes(source, out);
}

QString CTextCodec::FromEngine(const std::string& text) {
    // The explicit size keeps embedded zero bytes.
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return DecodeAs(bytes, IsValidUtf8(bytes) ? ETextEncoding::Utf8 : FallbackEncoding());
}

QString CTextCodec::Name(ETextEncoding encoding) {
    switch (encoding) {
        case ETextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case ETextEncoding::Gbk:
            return QStringLiteral("GBK");
        case ETextEncoding::Bytes:
            break;
    }
    return QStringLiteral("bytes");
}

}  // namespace tempa
