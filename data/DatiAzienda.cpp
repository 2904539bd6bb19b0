// The company record's columns, declared once, and the routines that read
// and write the record through them.
#include "data/DatiAzienda.h"

#include "data/Schema.h"
#include "data/modGlobal.h"
#include "platform/Database.h"

namespace {

// Moves the company record between a recordset row and a DatiAzienda value by walking one table
// that pairs each column name with a pointer to member. LeggiAzienda and ScriviAzienda switch on
// the column's type to know which pointer is set, so a further field goes into the struct and the
// table without touching either routine. The schema supplies the rest: which columns an old
// database may lack and how wide a text column is. ScriviAzienda sets the fields and does nothing
// to store the row.
const QString kTabella = QStringLiteral("CONFIGURAZIONE");

using T = ColonnaAzienda::Tipo;
using D = DatiAzienda;

// Relies on testo being the third field of ColonnaAzienda; the other helpers assign by name
// because their pointers come later in the struct.
ColonnaAzienda testo(const char *nome, QString D::*m) { return {nome, T::Testo, m}; }
ColonnaAzienda siNo(const char *nome, bool D::*m, bool conAzienda = true)
{
    ColonnaAzienda c{nome, T::SiNo};
    c.vero = m;
    c.salvataConAzienda = conAzienda;
    return c;
}
ColonnaAzienda valuta(const char *nome, Currency D::*m)
{
    ColonnaAzienda c{nome, T::Valuta};
    c.importo = m;
    return c;
}
ColonnaAzienda lettera(const char *nome, bool D::*m, char si, char no)
{
    ColonnaAzienda c{nome, T::Lettera};
    c.vero = m;
    c.si = si;
    c.no = no;
    return c;
}

// A column the record had from the start is read as it stands; one added by
// a later version may still be missing from an old database.
bool aggiuntaDopo(const ColonnaAzienda &c)
{
    const Schema::Colonna *s = Schema::colonna(kTabella, QLatin1String(c.nome));
    // A column the schema does not know counts as added later, so it is looked for before being
    // read.
    return !s || s->passo > 0;
}

} // namespace

const std::vector<ColonnaAzienda> &ColonneAzienda()
{
    // Built once at the first call and never changed, so the pointers ColonnaDi gives out stay
    // valid.
    static const std::vector<ColonnaAzienda> colonne = {
        testo("AZ_Nome", &D::Nome),
        testo("AZ_ATTIVITA", &D::Attivita),
        testo("AZ_Indirizzo", &D::Indirizzo),
        testo("AZ_CAP", &D::Cap),
        testo("AZ_CITTA", &D::Citta),
        testo("AZ_Tel", &D::Tel),
        testo("AZ_Fax", &D::Fax),
        testo("AZ_MailSito", &D::MailSito),
        testo("AZ_PARTIVA", &D::PartitaIva),
        testo("AZ_CF", &D::CodFiscale),
        siNo("AZ_PREZZIIVATI", &D::PrezziIvati, false),
        siNo("AZ_FEABIL", &D::FeAbilitata),
        testo("AZ_SEDEINDIRIZZO", &D::SedeIndirizzo),
        testo("AZ_SEDECAP", &D::SedeCap),
        testo("AZ_SEDECOMUNE", &D::SedeComune),
        testo("AZ_SEDEPROVINCIA", &D::SedeProvincia),
        testo("AZ_PROVINCIAREA", &D::ProvinciaRea),
        testo("AZ_NUMEROREA", &D::NumeroRea),
        testo("AZ_CODICEDEST", &D::CodiceDestinatario),
        valuta("AZ_CAPITALESOC", &D::CapitaleSociale),
        // Older databases and imports carry the letters in either case.
        lettera("AZ_SOCIOUNICO", &D::SocioUnico, 'U', 'M'),
        lettera("AZ_LIQUIDAZIONE", &D::InLiquidazione, 'L', 'N'),
        testo("AZ_REGIMEFISCALE", &D::RegimeFiscale),
        testo("AZ_PEC", &D::Pec),
    };
    return colonne;
}

const ColonnaAzienda *ColonnaDi(QString DatiAzienda::*membro)
{
    // The other column types keep a null testo, which equals no real member's pointer, so the type
    // needs no check.
    for (const ColonnaAzienda &c : ColonneAzienda())
        if (c.testo == membro)
            return &c;
    return nullptr;
}

const ColonnaAzienda *ColonnaDi(bool DatiAzienda::*membro)
{
    // SiNo and Lettera columns both use vero, so the caller must look at tipo to know how the
    // value is stored.
    for (const ColonnaAzienda &c : ColonneAzienda())
        if (c.vero == membro)
            return &c;
    return nullptr;
}

DatiAzienda LeggiAzienda(const Recordset &rs)
{
    DatiAzienda d;
    for (const ColonnaAzienda &c : ColonneAzienda()) {
        const QString nome = QLatin1String(c.nome);
        if (aggiuntaDopo(c) && !rs.hasField(nome))
            continue;
        switch (c.tipo) {
        case T::Testo:
            d.*c.testo = NullStr(rs.Value(nome));
            break;
        case T::SiNo:
            d.*c.vero = rs.Bool(nome);
            break;
        case T::Valuta:
            d.*c.importo = rs.Money(nome);
            break;
        case T::Lettera:
            // With si = 'U', a stored "u " reads as true; any other text, the `no` letter
            // included, reads as false.
            d.*c.vero = NullStr(rs.Value(nome)).trimmed().compare(QString(QLatin1Char(c.si)), Qt::CaseInsensitive) == 0;
            break;
        }
    }
    return d;
}

void ScriviAzienda(Recordset &rs, const DatiAzienda &d)
{
    for (const ColonnaAzienda &c : ColonneAzienda()) {
        // The row keeps its own value here, since the one in d may be older than what the other
        // panel stored.
        if (!c.salvataConAzienda)
            continue;
        const QString nome = QLatin1String(c.nome);
        switch (c.tipo) {
        case T::Testo: {
            const QString t = TrimBlanks(d.*c.testo);
            // Trimming before the cut keeps blanks from using up the width: with w = 5, " 00184"
            // is stored whole, where cutting first would leave "0018". A width of 0 means none is
            // known, and the text is then written uncut.
            const int w = LarghezzaColonna(kTabella, nome);
            rs.Set(nome, w > 0 ? t.left(w) : t);
            break;
        }
        case T::SiNo:
            rs.Set(nome, d.*c.vero);
            break;
        case T::Valuta:
            rs.Set(nome, DbMoney(d.*c.importo));
            break;
        case T::Lettera:
            // Saving also tidies the letter: a stored "u" comes back as "U", and a letter that
            // matched neither becomes `no`.
            rs.Set(nome, QString(QLatin1Char(d.*c.vero ? c.si : c.no)));
            break;
        }
    }
}

int LarghezzaColonna(const QString &tabella, const QString &colonna)
{
    const Schema::Colonna *c = Schema::colonna(tabella, colonna);
    // A column of another type, such as a memo, gives 0 as well, so callers must take 0 as no
    // known limit and not as no room.
    return c && c->tipo == JetType::Text ? c->dimensione : 0;
}

int LarghezzaColonna(QString DatiAzienda::*membro)
{
    const ColonnaAzienda *c = ColonnaDi(membro);
    return c ? LarghezzaColonna(kTabella, QLatin1String(c->nome)) : 0;
}
