// Letter tables of the VNI convention and the two conversions over them.
#include "controls/label/mUnicode.h"

#include <array>

namespace mUnicode {

namespace {

// One table per base letter: the upper-case half, then the lower-case half in
// the same order; in each half the five tones of the plain letter, then each
// shaped letter followed by its five tones. The plain letter has no row.
struct LetterTable
{
    QString rows;
    QString pair;   // the base letters, upper and lower case
};

std::array<LetterTable, 7> g_tables;     // A, E, I, O, U, Y, D
std::array<QString, 10> g_baseList;      // indexed by mark digit 1..9
std::array<QString, 10> g_resultList;

enum Table { kA, kE, kI, kO, kU, kY, kD };

QChar TableChar(Table t, int row) { return g_tables[t].rows.at(row); }

void SetTable(Table t, const char *utf8Rows, const char *pair)
{
    g_tables[t].rows = QString::fromUtf8(utf8Rows);
    g_tables[t].pair = QString::fromLatin1(pair);
}

int MarkDigit(QChar ch)
{
    const ushort u = ch.unicode();
    return (u >= '1' && u <= '9') ? int(u - '0') : 0;
}

int FindInBase(int digit, QChar ch)
{
    if (digit == 0)
        return 0;
    return int(g_baseList[digit].indexOf(ch)) + 1;
}

QChar BaseLetterOf(const LetterTable &table, QChar ch)
{
    const int k = int(table.rows.indexOf(ch));
    if (k < 0)
        return ch;
    return k < table.rows.size() / 2 ? table.pair.at(0) : table.pair.at(1);
}

} // namespace

void BuildVniTables()
{
    SetTable(kA, "ÁÀẢÃẠÂẤẦẨẪẬĂẮẰẲẴẶáàảãạâấầẩẫậăắằẳẵặ", "Aa");
    SetTable(kE, "ÉÈẺẼẸÊẾỀỂỄỆéèẻẽẹêếềểễệ", "Ee");
    SetTable(kI, "ÍÌỈĨỊíìỉĩị", "Ii");
    SetTable(kO, "ÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢóòỏõọôốồổỗộơớờởỡợ", "Oo");
    SetTable(kU, "ÚÙỦŨỤƯỨỪỬỮỰúùủũụưứừửữự", "Uu");
    SetTable(kY, "ÝỲỶỸỴýỳỷỹỵ", "Yy");
    SetTable(kD, "Đđ", "Dd");

    // Tones 1 to 5 on the twelve vowels, either case.
    for (int i = 0; i < 5; ++i) {
        g_baseList[i + 1] = QString::fromUtf8("AÂĂaâăEÊeêIiOÔƠoôơUƯuưYy");
        QString r;
        for (auto [t, row] : {std::pair{kA, 0}, {kA, 6}, {kA, 12}, {kA, 17}, {kA, 23}, {kA, 29},
                              {kE, 0}, {kE, 6}, {kE, 11}, {kE, 17}, {kI, 0}, {kI, 5},
                              {kO, 0}, {kO, 6}, {kO, 12}, {kO, 17}, {kO, 23}, {kO, 29},
                              {kU, 0}, {kU, 6}, {kU, 11}, {kU, 17}, {kY, 0}, {kY, 5}})
            r += TableChar(t, row + i);
        g_resultList[i + 1] = r;
    }

    // Shapes, with or without a tone: 6 circumflex on a e o, 7 horn on o u,
    // 8 breve on a.
    QString b6 = QStringLiteral("AaEeOo"), r6 = QString::fromUtf8("ÂâÊêÔô");
    QString b7 = QStringLiteral("OoUu"), r7 = QString::fromUtf8("ƠơƯư");
    QString b8 = QStringLiteral("Aa"), r8 = QString::fromUtf8("Ăă");
    for (int i = 0; i < 5; ++i) {
        b6 += TableChar(kA, i); b6 += TableChar(kA, 17 + i);
        b6 += TableChar(kE, i); b6 += TableChar(kE, 11 + i);
        b6 += TableChar(kO, i); b6 += TableChar(kO, 17 + i);
        r6 += TableChar(kA, 6 + i); r6 += TableChar(kA, 23 + i);
        r6 += TableChar(kE, 6 + i); r6 += TableChar(kE, 17 + i);
        r6 += TableChar(kO, 6 + i); r6 += TableChar(kO, 23 + i);

        b7 += TableChar(kO, i); b7 += TableChar(kO, 17 + i);
        b7 += TableChar(kU, i); b7 += TableChar(kU, 11 + i);
        r7 += TableChar(kO, 12 + i); r7 += TableChar(kO, 29 + i);
        r7 += TableChar(kU, 6 + i); r7 += TableChar(kU, 17 + i);

        b8 += TableChar(kA, i); b8 += TableChar(kA, 17 + i);
        r8 += TableChar(kA, 12 + i); r8 += TableChar(kA, 29 + i);
    }
    g_baseList[6] = b6; g_resultList[6] = r6;
    g_baseList[7] = b7; g_resultList[7] = r7;
    g_baseList[8] = b8; g_resultList[8] = r8;
    g_baseList[9] = QStringLiteral("Dd");
    g_resultList[9] = QString::fromUtf8("Đđ");
}

QString ConvertVni(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString result(text.at(0));
    for (int i = 1; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const int d = MarkDigit(ch);
        const int p = FindInBase(d, result.back());
        if (d != 0 && p != 0)
            result.back() = g_resultList[d].at(p - 1);
        else
            result += ch;
    }
    return result;
}

QString StripVietMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u < 0x40 || u > 0x7E) {
            for (const LetterTable &t : g_tables) {
                if (t.rows.isEmpty())
                    continue;
                const QChar base = BaseLetterOf(t, ch);
                if (base != ch) {
                    ch = base;
                    break;
                }
            }
        }
        out += ch;
    }
    return out;
}

} // namespace mUnicode
