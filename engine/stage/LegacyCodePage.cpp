#include "engine/stage/LegacyCodePage.h"

#include <QStringDecoder>

#include <memory>

namespace vdn {

QString legacyCodePageName(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Japanese:
        return QStringLiteral("windows-31j");
    case QLocale::Korean:
        return QStringLiteral("windows-949");
    case QLocale::Chinese:
        // Traditional script: Taiwan, Hong Kong, Macau.
        return locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan ||
                       locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macau
                   ? QStringLiteral("Big5")
                   : QStringLiteral("GBK");
    case QLocale::Thai:
        return QStringLiteral("windows-874");
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
    case QLocale::Macedonian:
        return QStringLiteral("windows-1251");
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
        return QStringLiteral("windows-1250");
    case QLocale::Greek:
        return QStringLiteral("windows-1253");
    case QLocale::Turkish:
        return QStringLiteral("windows-1254");
    case QLocale::Hebrew:
        return QStringLiteral("windows-1255");
    case QLocale::Arabic:
    case QLocale::Persian:
        return QStringLiteral("windows-1256");
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return QStringLiteral("windows-1257");
    case QLocale::Vietnamese:
        return QStringLiteral("windows-1258");
    default:
        return QStringLiteral("windows-1252");
    }
}

swf::LegacyTextDecoder legacyTextDecoder(const QLocale& locale)
{
    const QByteArray name = legacyCodePageName(locale).toLatin1();
    // Without ICU Qt knows few code pages; Latin-1 (the reader's own
    // fallback) is then the best guess left.
    if (!QStringDecoder(name.constData()).isValid())
        return {};
    return [name](std::string_view bytes) {
        QStringDecoder decoder(name.constData());
        const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return text.toStdString();
    };
}

bool readsAsShiftJis(std::string_view bytes)
{
    bool twoTogether = false;
    // Whether the character just before was a pair, and one with a common lead.
    bool afterPair = false;
    bool afterCommonPair = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            afterPair = afterCommonPair = false;
            continue;
        }
        const bool commonLead = lead >= 0x81 && lead <= 0x9F;
        if (!commonLead && !(lead >= 0xE0 && lead <= 0xEF))
            return false;
        if (i + 1 == bytes.size())
            return false;
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
            return false;
        twoTogether = twoTogether || (afterPair && (commonLead || afterCommonPair));
        afterPair = true;
        afterCommonPair = commonLead;
    }
    return twoTogether;
}

swf::LegacyTextDecoder guessingTextDecoder(const QLocale& locale)
{
    swf::LegacyTextDecoder system = legacyTextDecoder(locale);
    const QString page = legacyCodePageName(locale);
    const bool doubleByte = page == QLatin1String("windows-31j") || page == QLatin1String("windows-949") ||
                            page == QLatin1String("GBK") || page == QLatin1String("Big5");
    swf::LegacyTextDecoder japanese = legacyTextDecoder(QLocale(QLocale::Japanese, QLocale::Japan));
    if (doubleByte || !japanese)
        return system;
    return [system = std::move(system), japanese = std::move(japanese)](std::string_view bytes) {
        return readsAsShiftJis(bytes) ? japanese(bytes) : swf::textInCodePage(bytes, system);
    };
}

} // namespace vdn
