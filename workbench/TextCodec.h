#pragma once
// Encodings of the editor's files. A file that is valid UTF-8 is edited as UTF-8, any
// other as GBK (the code page of the model sources' Chinese texts), and each file is
// written back in the encoding and with the line ends it was read with.
//
// GBK comes from Qt's ICU-backed QStringDecoder/QStringEncoder("GBK"). Where Qt was built
// without ICU, the "Bytes" encoding takes its place: ASCII stays as it is and every other
// byte b becomes the private-use character U+F700 + b, so such a file still saves back
// byte for byte.

#include <QByteArray>
#include <QString>
#include <string>

namespace tempa {

enum class ETextEncoding { Utf8, Gbk, Bytes };

// How a file was read: what is needed to write it back the same way.
struct STextFormat {
    ETextEncoding encoding = ETextEncoding::Utf8;
    bool crlf = false;  // the file's line ends were "\r\n"
    bool bom = false;   // the UTF-8 file started with a byte-order mark
};

class CTextCodec {
  public:
    // True when the GBK converters can be had here.
    static bool HasGbk();
    // The encoding a file that is not valid UTF-8 is read with: Gbk, or Bytes without it.
    static ETextEncoding FallbackEncoding();
    // Decodes bytes: UTF-8 when they are valid UTF-8, otherwise the fallback encoding.
    // "\r\n" becomes "\n" (format.crlf tells that it did). Fills format.
    static QString Decode(const QByteArray& bytes, STextFormat& format);
    // Decodes bytes in the given encoding, without any line-end change.
    static QString DecodeAs(const QByteArray& bytes, ETextEncoding encoding);
    // Encodes text in format (line ends "\r\n" when format.crlf, a BOM when format.bom).
    // False, with out unspecified, when a character has no code in the encoding.
    static bool Encode(const QString& text, const STextFormat& format, QByteArray& out);
    // A message or path byte string of the engine: UTF-8 when valid, otherwise GBK.
    static QString FromEngine(const std::string& text);
    // The name of an encoding as shown to the user ("UTF-8", "GBK").
    static QString Name(ETextEncoding encoding);
};

}  // namespace tempa
