// The simulated receipt window: the paper roll of the simulated fiscal printer,
// on which the other on-screen drivers also append their lines. The fiscal
// state's RotoloDemo owns the one window; it deletes itself when the user
// closes it.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QWidget>
#include <vector>

class CartaScontrino;
class QLabel;
class QPixmap;

class frmScontrinoDemo : public QWidget
{
    Q_OBJECT

public:
    // Document types of StampaIntestazione; the title depends on the type
    // (and, for a sale, on the RT mode).
    enum TipoDocumento : long { Vendita = 0, Reso = 1, Annullamento = 2, Rapporto = 3 };

    // A hidden, empty top-level window.
    frmScontrinoDemo();

    // Starts a new document: empties the box, shows the window and writes the
    // logo, the shop's header lines and the document type's title (a sale's
    // depends on whether the printer works in RT mode).
    void StampaIntestazione(long TipoDoc, bool ModoRT);
    // Appends one line (a blank in front), bold when asked.
    void StampaRiga(const QString &Testo, bool Grassetto = false);

    // The logo picture of a plain-printer page: shown, then given the page's
    // logo, whose size as the window lays it out is returned.
    void MostraLogo();
    QSize CaricaLogo(const QPixmap &logo);

    // The receipt as plain text; the logo stands as U+FFFC.
    QString Testo() const;
    // Puts the lines handed over so far into the box; the next turn of the
    // event loop does it by itself.
    void Scarica();
    // The title of a document type; "" for the types without one.
    static QString TitoloDocumento(long TipoDoc, bool modoRT);
    // The built-in logo (90 x 83 pixels).
    static QImage LogoPredefinito();

private:
    QLabel *picLogo = nullptr;
    CartaScontrino *RT = nullptr;

    void inserisci(const QString &testo);
    // The waiting run of the insertion font, the next turn's unload booked.
    QString &coda();
    static void accoda(QString &coda, const QString &testo);
    void SetLingua();

    const QFont *m_formato = nullptr;   // the insertion font, one of those made once

    // Lines handed over and not yet on the paper, as runs of one font each.
    // A driver writes a whole receipt without turning the event loop, so
    // nobody could see a line before the next turn anyway; the paper takes
    // them all at once then, and lays out only those it shows.
    struct Tratto
    {
        QString testo;
        const QFont *formato;
    };
    std::vector<Tratto> m_inAttesa;
    bool m_scaricoPrenotato = false;
};
