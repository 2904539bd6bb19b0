// The workbook writer: the record stream of the workbook (globals with the
// shared string table, then one sheet substream per sheet) wrapped in the
// compound file that holds it as the stream "Workbook".
#include "lists/ScrittoreXls.h"

#include "platform/Currency.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// Record types.
constexpr quint16 kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D, kFont = 0x0031,
                  kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293, kBoundsheet = 0x0085, kSst = 0x00FC,
                  kContinue = 0x003C, kExtsst = 0x00FF, kDimensions = 0x0200, kWindow2 = 0x023E,
                  kLabelSst = 0x00FD, kNumber = 0x0203;
// Longest record body the format allows; longer data goes on in CONTINUE records.
constexpr int kCorpoMassimo = 8224;

// Cell formats: 0-14 are the style formats every workbook carries, 15 the
// plain cell, then the amounts and the numbers.
constexpr quint16 kXfTesto = 15, kXfValuta = 16, kXfNumero = 17;
constexpr quint16 kFormatoValuta = 164;

// Compound file markers.
constexpr quint32 kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                  kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
constexpr int kSettore = 512;
constexpr int kVociPerSettore = kSettore / 4;
constexpr int kDifatNellIntestazione = 109;
// Streams shorter than this would belong to the small-stream area; the
// workbook is padded to it instead, after its last record.
constexpr int kFlussoMinimo = 4096;

void u8(QByteArray &b, quint8 v) { b.append(char(v)); }
void u16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void u32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void f64(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    u16(out, type);
    u16(out, quint16(body.size()));
    out.append(body);
}

// Texts take the one-byte form only up to this length: a longer one in that
// form, carried over more than one CONTINUE record, defeats some readers
// (libfreexl among them), while the two-byte form of it reads everywhere.
constexpr int kCompressioneMassima = 8000;

bool soloLatino1(const QString &s)
{
    if (s.size() > kCompressioneMassima)
        return false;
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Characters of a string, one byte each when every one fits (the format's
// compressed form), else two.
void caratteri(QByteArray &b, const QString &s, bool compresso)
{
    if (compresso) {
        for (QChar c : s)
            u8(b, quint8(c.unicode()));
    } else {
        for (QChar c : s)
            u16(b, c.unicode());
    }
}

// A name with a one-byte length (sheet and font names).
void stringaBreve(QByteArray &b, const QString &s)
{
    const bool compresso = soloLatino1(s);
    u8(b, quint8(s.size()));
    u8(b, compresso ? 0 : 1);
    caratteri(b, s, compresso);
}

// A text with a two-byte length (format strings).
void stringaLunga(QByteArray &b, const QString &s)
{
    const bool compresso = soloLatino1(s);
    u16(b, quint16(s.size()));
    u8(b, compresso ? 0 : 1);
    caratteri(b, s, compresso);
}

QByteArray bof(quint16 tipo)
{
    QByteArray b;
    u16(b, 0x0600);   // BIFF8
    u16(b, tipo);
    u16(b, 0x0DBB);
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x00000006);
    return b;
}

QByteArray font()
{
    QByteArray b;
    u16(b, 200);      // 10 points, in twentieths
    u16(b, 0);
    u16(b, 0x7FFF);   // window text colour
    u16(b, 400);      // normal weight
    u16(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    stringaBreve(b, QStringLiteral("Arial"));
    return b;
}

QByteArray xf(quint16 formato, bool stile)
{
    QByteArray b;
    u16(b, 0);                          // font 0
    u16(b, formato);
    u16(b, stile ? 0xFFF5 : 0x0001);    // style XF / cell XF over the Normal style, locked
    u8(b, 0x20);                        // aligned at the bottom
    u8(b, 0);
    u8(b, 0);
    u8(b, stile ? 0x00 : 0xF8 | (formato ? 0x04 : 0x00));
    u32(b, 0);
    u32(b, 0);
    u16(b, 0x20C0);                     // automatic colours
    return b;
}

bool nomeFoglioValido(const QString &nome)
{
    if (nome.isEmpty() || nome.size() > 31 || nome.startsWith(QLatin1Char('\'')) || nome.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : nome)
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

ScrittoreXls::ScrittoreXls() = default;

bool ScrittoreXls::AggiungiFoglio(const QString &nome, const QStringList &intestazioni,
                                  const QVector<TipoColonna> &tipi)
{
    m_errore.clear();
    if (!nomeFoglioValido(nome)) {
        m_errore = QStringLiteral("Nome di foglio non valido: ") + nome;
        return false;
    }
    for (const Foglio &f : m_fogli) {
        if (f.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            m_errore = QStringLiteral("Foglio già presente: ") + nome;
            return false;
        }
    }
    if (intestazioni.isEmpty() || intestazioni.size() > kColonneMassime) {
        m_errore = QStringLiteral("Numero di colonne non valido: ") + QString::number(intestazioni.size());
        return false;
    }
    m_nomeTabella = nome;
    m_intestazioni = intestazioni;
    m_tipi = tipi;
    m_tipi.resize(intestazioni.size());   // columns without a type are text
    m_continuazioni = 0;
    nuovoFoglio(nome);
    return true;
}

void ScrittoreXls::nuovoFoglio(const QString &nome)
{
    Foglio f;
    f.nome = nome;
    f.colonne = m_intestazioni.size();
    m_fogli.push_back(std::move(f));
    for (int c = 0; c < m_intestazioni.size(); ++c)
        scriviTesto(0, c, m_intestazioni.at(c));
    m_fogli.back().righe = 1;
}

void ScrittoreXls::AggiungiRiga(const QVector<QVariant> &valori)
{
    if (m_fogli.empty())
        return;
    if (m_fogli.back().righe >= kRighePerFoglio) {
        // The sheet is full: the table goes on on a new sheet, whose name
        // keeps within the 31 characters a sheet name may have.
        ++m_continuazioni;
        const QString suffisso = QStringLiteral("_") + QString::number(m_continuazioni + 1);
        nuovoFoglio(m_nomeTabella.left(31 - suffisso.size()) + suffisso);
    }
    const int riga = m_fogli.back().righe;
    const int n = qMin(valori.size(), m_intestazioni.size());
    for (int c = 0; c < n; ++c) {
        const QVariant &v = valori.at(c);
        if (v.isNull() || !v.isValid())
            continue;
        if (m_tipi.at(c) == TipoColonna::Testo) {
            scriviTesto(riga, c, v.toString());
            continue;
        }
        bool ok = v.userType() == qMetaTypeId<Currency>();
        const double d = ok ? v.value<Currency>().toDouble() : v.toDouble(&ok);
        if (ok && std::isfinite(d))
            scriviNumero(riga, c, d, m_tipi.at(c) == TipoColonna::Valuta ? kXfValuta : kXfNumero);
        else
            scriviTesto(riga, c, v.toString());
    }
    ++m_fogli.back().righe;
}

quint32 ScrittoreXls::indiceStringa(const QString &testo)
{
    ++m_totaleStringhe;
    auto it = m_indiceSst.constFind(testo);
    if (it != m_indiceSst.constEnd())
        return it.value();
    const quint32 i = quint32(m_sst.size());
    m_sst.append(testo);
    m_indiceSst.insert(testo, i);
    return i;
}

void ScrittoreXls::scriviTesto(int riga, int colonna, const QString &testo)
{
    if (testo.isEmpty())
        return;
    const quint32 i = indiceStringa(testo.left(kTestoMassimo));
    QByteArray &b = m_fogli.back().celle;
    u16(b, kLabelSst);
    u16(b, 10);
    u16(b, quint16(riga));
    u16(b, quint16(colonna));
    u16(b, kXfTesto);
    u32(b, i);
}

void ScrittoreXls::scriviNumero(int riga, int colonna, double valore, quint16 xf)
{
    QByteArray &b = m_fogli.back().celle;
    u16(b, kNumber);
    u16(b, 14);
    u16(b, quint16(riga));
    u16(b, quint16(colonna));
    u16(b, xf);
    f64(b, valore);
}

QStringList ScrittoreXls::fogli() const
{
    QStringList nomi;
    for (const Foglio &f : m_fogli)
        nomi.append(f.nome);
    return nomi;
}

QByteArray ScrittoreXls::flussoWorkbook() const
{
    QByteArray out;
    record(out, kBof, bof(0x0005));
    {
        QByteArray b;
        u16(b, 1200);   // texts are Unicode
        record(out, kCodepage, b);
    }
    {
        QByteArray b;
        u16(b, 0);
        u16(b, 0);
        u16(b, 0x3A98);
        u16(b, 0x2328);
        u16(b, 0x0038);
        u16(b, 0);      // first sheet active
        u16(b, 0);
        u16(b, 1);
        u16(b, 0x0258);
        record(out, kWindow1, b);
    }
    // Four fonts: readers expect indexes 0 to 3 to exist.
    for (int i = 0; i < 4; ++i)
        record(out, kFont, font());
    {
        QByteArray b;
        u16(b, kFormatoValuta);
        stringaLunga(b, QStringLiteral("#,##0.00"));
        record(out, kFormat, b);
    }
    for (int i = 0; i < 15; ++i)
        record(out, kXf, xf(0, true));
    record(out, kXf, xf(0, false));
    record(out, kXf, xf(kFormatoValuta, false));
    record(out, kXf, xf(0, false));
    {
        QByteArray b;
        u16(b, 0x8000);   // built-in style on XF 0
        u8(b, 0);         // Normal
        u8(b, 0xFF);
        record(out, kStyle, b);
    }
    // Sheet entries; their offsets are filled in once the sheets' places are known.
    std::vector<int> posizioniOffset;
    for (const Foglio &f : m_fogli) {
        QByteArray b;
        u32(b, 0);
        u16(b, 0);        // visible worksheet
        stringaBreve(b, f.nome);
        posizioniOffset.push_back(out.size() + 4);
        record(out, kBoundsheet, b);
    }

    // Shared strings: split over CONTINUE records at a character, the
    // continuation opening with the string's option byte again.
    const int dsst = qMax(8, int((m_sst.size() + 127) / 128));
    QByteArray ext;
    u16(ext, quint16(dsst));
    {
        QByteArray corpo;
        u32(corpo, m_totaleStringhe);
        u32(corpo, quint32(m_sst.size()));
        bool primo = true;
        auto chiudi = [&] {
            record(out, primo ? kSst : kContinue, corpo);
            primo = false;
            corpo.clear();
        };
        for (int i = 0; i < m_sst.size(); ++i) {
            const QString &s = m_sst.at(i);
            const bool compresso = soloLatino1(s);
            const int larghezza = compresso ? 1 : 2;
            // A text that fits in a record is never split, and a longer one
            // starts on a fresh record, so no reader meets a text split at an
            // odd place.
            const int dimensione = 3 + int(s.size()) * larghezza;
            if (corpo.size() + dimensione > kCorpoMassimo && corpo.size() > 0)
                chiudi();
            if (i % dsst == 0) {
                u32(ext, quint32(out.size() + 4 + corpo.size()));
                u16(ext, quint16(4 + corpo.size()));
                u16(ext, 0);
            }
            u16(corpo, quint16(s.size()));
            u8(corpo, compresso ? 0 : 1);
            int da = 0;
            while (da < s.size()) {
                const int spazio = (kCorpoMassimo - corpo.size()) / larghezza;
                if (spazio <= 0) {
                    chiudi();
                    u8(corpo, compresso ? 0 : 1);
                    continue;
                }
                const int quanti = qMin(spazio, int(s.size()) - da);
                caratteri(corpo, s.mid(da, quanti), compresso);
                da += quanti;
            }
        }
        chiudi();
    }
    record(out, kExtsst, ext);
    record(out, kEof, QByteArray());

    for (size_t i = 0; i < m_fogli.size(); ++i) {
        const Foglio &f = m_fogli[i];
        put32(out, posizioniOffset[i], quint32(out.size()));
        record(out, kBof, bof(0x0010));
        {
            QByteArray b;
            u32(b, 0);
            u32(b, quint32(f.righe));
            u16(b, 0);
            u16(b, quint16(f.colonne));
            u16(b, 0);
            record(out, kDimensions, b);
        }
        {
            QByteArray b;
            // Grid lines, headings, zeros, outline; the first sheet selected.
            u16(b, i == 0 ? 0x06B6 : 0x00B6);
            u16(b, 0);
            u16(b, 0);
            u16(b, 64);
            u16(b, 0);
            u16(b, 0);
            u16(b, 0);
            u32(b, 0);
            record(out, kWindow2, b);
        }
        out.append(f.celle);
        record(out, kEof, QByteArray());
    }
    return out;
}

QByteArray ScrittoreXls::fileComposto(const QByteArray &workbook)
{
    QByteArray flusso = workbook;
    if (flusso.size() < kFlussoMinimo)
        flusso.append(QByteArray(kFlussoMinimo - flusso.size(), '\0'));
    const quint32 settoriFlusso = quint32((flusso.size() + kSettore - 1) / kSettore);

    // FAT sectors must map themselves and the DIFAT sectors too: grow both
    // until the count stands.
    quint32 fat = 1, difat = 0;
    for (;;) {
        const quint32 voci = settoriFlusso + 1 + fat + difat;
        const quint32 fatNecessari = (voci + kVociPerSettore - 1) / kVociPerSettore;
        const quint32 difatNecessari = fatNecessari > quint32(kDifatNellIntestazione)
            ? (fatNecessari - kDifatNellIntestazione + (kVociPerSettore - 2)) / (kVociPerSettore - 1)
            : 0;
        if (fatNecessari <= fat && difatNecessari <= difat)
            break;
        fat = qMax(fat, fatNecessari);
        difat = qMax(difat, difatNecessari);
    }
    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    const quint32 settoreDirectory = settoriFlusso;
    const quint32 primoFat = settoreDirectory + 1;
    const quint32 primoDifat = primoFat + fat;

    QByteArray out;
    out.reserve(int(kSettore * (1 + settoriFlusso + 1 + fat + difat)));
    // Header.
    static const unsigned char firma[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.append(reinterpret_cast<const char *>(firma), 8);
    out.append(QByteArray(16, '\0'));
    u16(out, 0x003E);
    u16(out, 0x0003);
    u16(out, 0xFFFE);
    u16(out, 9);      // 512-byte sectors
    u16(out, 6);      // 64-byte small sectors
    out.append(QByteArray(6, '\0'));
    u32(out, 0);      // directory sectors: always 0 in this version
    u32(out, fat);
    u32(out, settoreDirectory);
    u32(out, 0);
    u32(out, kFlussoMinimo);
    u32(out, kEndOfChain);   // no small-sector table
    u32(out, 0);
    u32(out, difat ? primoDifat : kEndOfChain);
    u32(out, difat);
    for (int i = 0; i < kDifatNellIntestazione; ++i)
        u32(out, quint32(i) < fat ? primoFat + quint32(i) : kFreeSect);

    // The stream.
    out.append(flusso);
    const int coda = int(settoriFlusso) * kSettore - flusso.size();
    out.append(QByteArray(coda, '\0'));

    // Directory: the root and the stream "Workbook".
    auto voce = [&](const QString &nome, quint8 tipo, quint32 figlio, quint32 inizio, quint32 dimensione) {
        QByteArray e;
        for (QChar c : nome)
            u16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        u16(e, nome.isEmpty() ? 0 : quint16((nome.size() + 1) * 2));
        u8(e, tipo);
        u8(e, 1);                  // black
        u32(e, kNoStream);
        u32(e, kNoStream);
        u32(e, figlio);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0'));
        u32(e, inizio);
        u32(e, dimensione);
        u32(e, 0);
        out.append(e);
    };
    voce(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    voce(QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(flusso.size()));
    voce(QString(), 0, kNoStream, 0, 0);
    voce(QString(), 0, kNoStream, 0, 0);

    // FAT.
    QByteArray tabella;
    tabella.reserve(int(fat) * kSettore);
    for (quint32 s = 0; s < settoriFlusso; ++s)
        u32(tabella, s + 1 < settoriFlusso ? s + 1 : kEndOfChain);
    u32(tabella, kEndOfChain);   // directory
    for (quint32 s = 0; s < fat; ++s)
        u32(tabella, kFatSect);
    for (quint32 s = 0; s < difat; ++s)
        u32(tabella, kDifSect);
    while (tabella.size() < int(fat) * kSettore)
        u32(tabella, kFreeSect);
    out.append(tabella);

    // DIFAT sectors: the FAT sectors past the 109 of the header, 127 a
    // sector, each sector ending with the next one's number.
    quint32 prossimo = kDifatNellIntestazione;
    for (quint32 d = 0; d < difat; ++d) {
        for (int i = 0; i < kVociPerSettore - 1; ++i, ++prossimo)
            u32(out, prossimo < fat ? primoFat + prossimo : kFreeSect);
        u32(out, d + 1 < difat ? primoDifat + d + 1 : kEndOfChain);
    }
    return out;
}

bool ScrittoreXls::Salva(const QString &path, QString &error)
{
    error.clear();
    if (m_fogli.empty()) {
        error = QStringLiteral("Nessun foglio da scrivere");
        return false;
    }
    const QByteArray dati = fileComposto(flussoWorkbook());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(dati) != dati.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
