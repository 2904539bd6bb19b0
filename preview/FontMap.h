// The font table of a page collection: text elements carry the place of
// their font in it. Each distinct font is stored once, under a key made of
// its description; an entry can describe itself for a device and give the
// HTML tags that open and close text in it.
#pragma once

#include "preview/PageEngine.h"
#include "preview/Pagora.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QPaintDevice;

namespace Pagora {

// The platform font description an entry builds for a device.
struct LogFont
{
    qint32 height = 0;       // -(points × device pixels per inch / 72), halves to even
    qint32 escapement = 0;   // tenths of a degree
    qint32 weight = 0;       // 900 bold, else 600
    bool italic = false, underline = false, strikeout = false;
    int outPrecision = 0;    // 7 (outline fonts only) when rotated
    int quality = 2;
    QByteArray faceName;     // the face in the program's code page
};

class PAGORA_EXPORT IFont
{
public:
    bool Bold = false, Italic = false, Underline = false, Strikethrough = false;

    QString FaceName() const { return m_face; }
    void setFaceName(const QString &v) { m_face = v.isEmpty() ? QStringLiteral("Arial") : v; }
    float Size() const { return m_size; }
    void setSize(float v);
    qint16 Rotation() const { return m_rotation; }
    void setRotation(int v) { m_rotation = qint16(v % 360); }
    qint16 Index() const { return m_index; }
    qint32 Handle() const { return m_handle; }
    const LogFont &logFont() const { return m_logFont; }

    QString HTMLColor(qint32 lColor) const;
    QString OpenTag(qint32 lColor = 0) const { return m_openTag + HTMLColor(lColor) + QLatin1Char('>'); }
    QString CloseTag() const { return m_closeTag; }

    // The engine's description of this entry.
    PageEngine::Font engineFont() const;

private:
    friend class FontMap;
    void create(int dpiY);

    QString m_face = QStringLiteral("Arial");
    float m_size = 8.5f;
    qint16 m_rotation = 0;
    qint16 m_index = 0;
    qint32 m_handle = 0;
    LogFont m_logFont;
    QString m_openTag, m_closeTag;
};

class PAGORA_EXPORT FontMap
{
public:
    FontMap();

    // The entry at the active index; null when there is none.
    std::shared_ptr<IFont> ActiveFont() const;
    qint16 activeIndex() const { return m_active; }
    void Clear();
    // Builds every entry's description and HTML tags for a device (null: the screen).
    void Create(const QPaintDevice *device = nullptr);
    qint16 Add(const QString &FaceName, float Size, bool Bold = false, bool Italic = false, bool Underline = false,
               bool Strikethrough = false, int Rotation = 0);
    // A number is a 1-based position, a text an entry key (error 9 / 5).
    std::shared_ptr<IFont> Item(const QVariant &Key) const;
    std::shared_ptr<IFont> at(int position) const;   // 1-based; error 9 outside
    qint32 Count() const { return qint32(m_entries.size()); }
    void Remove(const QVariant &Key);
    const std::vector<std::shared_ptr<IFont>> &entries() const { return m_entries; }

    static QString Key(const QString &FaceName, float Size, bool Bold, bool Italic, bool Underline,
                       bool Strikethrough, int Rotation);
    // The engine's table: entry n at place n - 1.
    PageEngine::FontTable engineFonts() const;

private:
    int positionOf(const QVariant &Key) const;

    std::vector<std::shared_ptr<IFont>> m_entries;
    std::vector<QString> m_keys;          // lower-cased, beside each entry
    QHash<QString, int> m_byKey;          // key -> position (0-based)
    qint16 m_active = 0;
};

} // namespace Pagora
