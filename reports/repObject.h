// One object of a print template: a text, picture, line, box or wrapped text
// with its place, size, look and current value, as the templates store it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace Quindaro {

// The kinds of object the report run prints; any other number prints nothing.
namespace TipoOggetto {
constexpr qint32 kTesto = 1, kImmagine = 7, kLinea = 8, kRettangolo = 9, kTestoACapo = 12;
}

class repObject
{
public:
    // Set by every assignment, whatever the value; the owning collection's
    // CleanModified clears it.
    bool mvarModified = false;

    QString Key() const { return m_key; }
    void setKey(const QString &v) { m_key = v; mvarModified = true; }
    QString ObjName() const { return m_objName; }
    void setObjName(const QString &v) { m_objName = v; mvarModified = true; }
    qint32 VerMargin() const { return m_verMargin; }
    void setVerMargin(qint32 v) { m_verMargin = v; mvarModified = true; }
    qint32 HorMargin() const { return m_horMargin; }
    void setHorMargin(qint32 v) { m_horMargin = v; mvarModified = true; }
    qint32 BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(qint32 v) { m_borderWidth = v; mvarModified = true; }
    qint32 BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(qint32 v) { m_borderStyle = v; mvarModified = true; }
    qint32 BorderColor() const { return m_borderColor; }
    void setBorderColor(qint32 v) { m_borderColor = v; mvarModified = true; }
    // 0 left, 1 centred, anything else right.
    qint32 Alignment() const { return m_alignment; }
    void setAlignment(qint32 v) { m_alignment = v; mvarModified = true; }
    qint32 Level() const { return m_level; }
    void setLevel(qint32 v) { m_level = v; mvarModified = true; }
    // Colours are Windows colour values: red in the low byte, then green, then blue.
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 v) { m_backColor = v; mvarModified = true; }
    qint32 ForeColor() const { return m_foreColor; }
    void setForeColor(qint32 v) { m_foreColor = v; mvarModified = true; }
    bool FontUnderline() const { return m_fontUnderline; }
    void setFontUnderline(bool v) { m_fontUnderline = v; mvarModified = true; }
    bool FontItalic() const { return m_fontItalic; }
    void setFontItalic(bool v) { m_fontItalic = v; mvarModified = true; }
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool v) { m_fontBold = v; mvarModified = true; }
    float FontSize() const { return m_fontSize; }
    void setFontSize(float v) { m_fontSize = v; mvarModified = true; }
    QString FontName() const { return m_fontName; }
    void setFontName(const QString &v) { m_fontName = v; mvarModified = true; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &v) { m_fileName = v; mvarModified = true; }
    // Place and size in twips; a row object's y is its place in the first row.
    qint32 W() const { return m_w; }
    void setW(qint32 v) { m_w = v; mvarModified = true; }
    qint32 H() const { return m_h; }
    void setH(qint32 v) { m_h = v; mvarModified = true; }
    qint32 y() const { return m_y; }
    void setY(qint32 v) { m_y = v; mvarModified = true; }
    qint32 x() const { return m_x; }
    void setX(qint32 v) { m_x = v; mvarModified = true; }
    // The text printed, or the path of the picture.
    QString Value() const { return m_value; }
    void setValue(const QString &v) { m_value = v; mvarModified = true; }
    qint32 objType() const { return m_objType; }
    void setObjType(qint32 v) { m_objType = v; mvarModified = true; }

private:
    QString m_key;
    QString m_objName;
    qint32 m_objType = -1;
    QString m_value;
    qint32 m_x = 0;
    qint32 m_y = 0;
    qint32 m_h = 200;
    qint32 m_w = 567;
    QString m_fileName;
    QString m_fontName = QStringLiteral("Arial");
    float m_fontSize = 10;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    bool m_fontUnderline = false;
    qint32 m_foreColor = 0;
    qint32 m_backColor = 16777215;
    qint32 m_level = 0;
    qint32 m_alignment = 0;
    qint32 m_borderColor = 0;
    qint32 m_borderStyle = 6;
    qint32 m_borderWidth = 1;
    qint32 m_horMargin = 0;
    qint32 m_verMargin = 0;
};

// One field a template declares. The report run reads none of them: values
// reach objects by the objects' keys.
struct Field
{
    QString VarName;
    bool AlignRight = false;
    qint32 FieldType = 0;
};

} // namespace Quindaro
