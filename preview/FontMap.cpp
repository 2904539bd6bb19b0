// The font table and its entries.
#include "preview/FontMap.h"

#include "preview/ErrorManager.h"

#include "platform/Ansi.h"
#include "controls/common/OleColor.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPaintDevice>
#include <QPalette>
#include <QScreen>
#include <cmath>

namespace Pagora {

namespace {
// Keeps the fonts of a page collection and turns each into a device description, HTML tags and an
// entry for the drawing engine. Add looks a font up by its lower-cased key and makes a new entry
// only when the key is unknown. The entries, the key list and the hash describe the same positions
// and have to change together. Create must run after the last Add and before the HTML tags are
// read, since they are built only there.
const QString kSource = QStringLiteral("Pagora.FontMap");
qint32 g_nextHandle = 0;
}

void IFont::setSize(float v)
{
    // The sign is dropped and zero becomes the default, so -12 is stored as 12 and 0 as 8.5.
    v = std::fabs(v);
    m_size = v == 0.0f ? 8.5f : v;
}

QString IFont::HTMLColor(qint32 lColor) const
{
    int c = lColor;
    // A top byte of 0x80 marks a system colour, whose low byte is an index to look up in the
    // current palette. Other values already hold the colour itself.
    if ((quint32(lColor) >> 24) == 0x80)
        c = OleColor::SysColor(lColor & 0xFF, QGuiApplication::palette());
    auto hex = [](int v) { return QString::number(v & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0')); };
    // Red sits in the lowest byte, so the bytes are written from low to high: 0x00C08040 becomes
    // #4080C0. The quotes are part of the result, and callers add none.
    return QStringLiteral("\"#") + hex(c) + hex(c >> 8) + hex(c >> 16) + QLatin1Char('"');
}

PageEngine::Font IFont::engineFont() const
{
    PageEngine::Font f;
    f.face = m_face;
    f.points = m_size;
    f.bold = Bold;
    f.italic = Italic;
    f.underline = Underline;
    f.strikeout = Strikethrough;
    f.rotation = m_rotation;
    return f;
}

void IFont::create(int dpiY)
{
    LogFont lf;
    // At 96 dots per inch 8.5 points are 11.33 pixels, stored as -11. In a platform font
    // description a negative height means the character height, not the cell height.
    lf.height = qint32(-RoundEven(double(m_size) * dpiY / 72.0));
    lf.escapement = m_rotation * 10;
    lf.weight = Bold ? 900 : 600;
    lf.italic = Italic;
    lf.underline = Underline;
    lf.strikeout = Strikethrough;
    lf.outPrecision = m_rotation != 0 ? 7 : 0;
    const QByteArray face = ToAnsi(m_face);
    if (face.size() > 33)
        PlatformError(ErroreSistema::IndiceFuoriIntervallo, kSource);
    lf.faceName = face.left(32);
    m_logFont = lf;
    // Each call takes a fresh number, so a handle read before Create no longer matches afterwards.
    m_handle = ++g_nextHandle;

    int n;
    // Fits the point size to the seven HTML sizes, upper bounds included: 9 gives 1, 9.5 gives 2,
    // 12 gives 3 and 36 gives 7.
    if (m_size <= 9) n = 1;
    else if (m_size <= 11) n = 2;
    else if (m_size <= 13) n = 3;
    else if (m_size <= 16) n = 4;
    else if (m_size <= 21) n = 5;
    else if (m_size <= 30) n = 6;
    else n = 7;
    // An entry can be created more than once, so the old tag is cleared first. The new one stops
    // after COLOR= because OpenTag adds the colour and the closing bracket for each text.
    m_openTag.clear();
    if (Bold)
        m_openTag += QStringLiteral("<B>");
    if (Italic)
        m_openTag += QStringLiteral("<I>");
    m_openTag += QStringLiteral("<FONT FACE=\"") + QString(m_face).replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;")).replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;")) + QStringLiteral("\" SIZE=\"") + QString::number(n) +
                 QStringLiteral("\" COLOR=");
    m_closeTag = QStringLiteral("</FONT>");
    if (Italic)
        m_closeTag += QStringLiteral("</I>");
    if (Bold)
        m_closeTag += QStringLiteral("</B>");
}

// The default font takes place 1 and becomes active, so a new table is never empty.
FontMap::FontMap() { Add(QStringLiteral("Arial"), 8.5f); }

QString FontMap::Key(const QString &FaceName, float Size, bool Bold, bool Italic, bool Underline, bool Strikethrough,
                     int Rotation)
{
    // Arial at 8.5 without styles gives Arial8.500000 where the decimal sign is a point. The
    // default locale writes the size, so a key made under another locale may not match. A rotation
    // of 450 shares its key with 90.
    return FaceName + QLocale().toString(double(Size), 'g', 7) + QString::number(Rotation % 360) +
           QString::number(int(Bold)) + QString::number(int(Italic)) + QString::number(int(Underline)) +
           QString::number(int(Strikethrough));
}

qint16 FontMap::Add(const QString &FaceName, float Size, bool Bold, bool Italic, bool Underline, bool Strikethrough,
                    int Rotation)
{
    const QString key = Key(FaceName, Size, Bold, Italic, Underline, Strikethrough, Rotation).toLower();
    const auto found = m_byKey.constFind(key);
    if (found != m_byKey.constEnd()) {
        m_active = m_entries[size_t(found.value())]->Index();
        return m_active;
    }
    // Places are handed out as qint16, and 32767 is the highest it can hold.
    if (m_entries.size() >= 32767)
        PlatformError(ErroreSistema::Overflow, kSource);
    auto f = std::make_shared<IFont>();
    f->setFaceName(FaceName);
    f->setSize(Size);
    f->setRotation(Rotation);
    f->Bold = Bold;
    f->Italic = Italic;
    f->Underline = Underline;
    f->Strikethrough = Strikethrough;
    f->m_index = qint16(m_entries.size() + 1);
    // Runs before the entry is appended, so the current count is its 0-based position.
    m_byKey.insert(key, int(m_entries.size()));
    m_keys.push_back(key);
    m_entries.push_back(f);
    m_active = f->m_index;
    return m_active;
}

std::shared_ptr<IFont> FontMap::ActiveFont() const
{
    // Clear and Remove leave the active index alone, so it can lie past the end; the caller then
    // gets null.
    if (m_active < 1 || m_active > qint16(m_entries.size()))
        return nullptr;
    return m_entries[size_t(m_active - 1)];
}

void FontMap::Clear()
{
    m_entries.clear();
    m_keys.clear();
    m_byKey.clear();
}

void FontMap::Create(const QPaintDevice *device)
{
    // Used when there is neither a device nor a screen.
    int dpi = 96;
    if (device)
        dpi = device->logicalDpiY();
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        dpi = qRound(s->logicalDotsPerInchY());
    for (const auto &f : m_entries)
        f->create(dpi);
}

int FontMap::positionOf(const QVariant &Key) const
{
    // The type decides, not the content: the text "2" is looked up as a key, while the number 2 is
    // a place. A fraction is rounded, so 2.5 means place 2, and a value that is no number becomes
    // 0 and fails the range test.
    if (Key.typeId() == QMetaType::QString) {
        const auto it = m_byKey.constFind(Key.toString().toLower());
        if (it == m_byKey.constEnd())
            PlatformError(ErroreSistema::ChiamataNonValida, kSource);
        return it.value();
    }
    bool ok = false;
    const double v = Key.toDouble(&ok);
    const qint64 pos = ok ? RoundEven(v) : 0;
    if (pos < 1 || pos > qint64(m_entries.size()))
        PlatformError(ErroreSistema::IndiceFuoriIntervallo, kSource);
    return int(pos - 1);
}

std::shared_ptr<IFont> FontMap::Item(const QVariant &Key) const { return m_entries[size_t(positionOf(Key))]; }

std::shared_ptr<IFont> FontMap::at(int position) const
{
    if (position < 1 || position > int(m_entries.size()))
        PlatformError(ErroreSistema::IndiceFuoriIntervallo, kSource);
    return m_entries[size_t(position - 1)];
}

void FontMap::Remove(const QVariant &Key)
{
    const int pos = positionOf(Key);
    m_entries.erase(m_entries.begin() + pos);
    m_keys.erase(m_keys.begin() + pos);
    // Entries behind the removed one move down a place, so the stored positions are rebuilt from
    // the key list.
    m_byKey.clear();
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_byKey.insert(m_keys[i], int(i));
}

PageEngine::FontTable FontMap::engineFonts() const
{
    PageEngine::FontTable t;
    t.reserve(m_entries.size());
    for (const auto &f : m_entries)
        t.push_back(f->engineFont());
    return t;
}

} // namespace Pagora
