// The printed lists of the registers: the customer list on listaclienti.vkr
// and the price list on listino.vkr, both templates of the data folder, fed
// row by row from one query and shown in the report preview. A register
// window owns one StampaElenchi and calls it from its print button.
#pragma once

#include "platform/AppError.h"
#include "reports/Page.h"

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

struct AppContext;
class Recordset;

// The logo of the printed lists: LOGOPATH of the user's DEFAULT settings,
// logo.jpg in the program folder when unset.
QString PercorsoLogoElenchi();

// Refits a template's logo box to a picture's proportions inside the size
// the template gave it, keeping its place.
void AdattaBoxLogo(Quindaro::repObject &box, const QSize &picture);

class StampaElenchi
{
public:
    explicit StampaElenchi(AppContext &ctx);
    ~StampaElenchi();
    StampaElenchi(const StampaElenchi &) = delete;
    StampaElenchi &operator=(const StampaElenchi &) = delete;

    // The whole customer register, by name, city and address.
    void StampaClienti();
    // The whole article register by description, each with the price of
    // list `listino` (1 to 9) and its two category names.
    void StampaListino(int listino);

    // The report object of the last print; it stays until the next one.
    const Quindaro::Page *P() const { return m_P.get(); }

private:
    enum class Elenco { Clienti, Listino };
    void stampa(Elenco elenco, const QString &sql, const QString &modello);
    void P_BeforePrintLine(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded);
    void P_BeforePrintPage(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage);
    void rigaCliente(Quindaro::RowObjects &R);
    void rigaArticolo(Quindaro::RowObjects &R);
    // Reads the logo once per print; a file that is there but is no
    // picture that can be read throws.
    void caricaLogo();

    AppContext &m_ctx;
    std::unique_ptr<Quindaro::Page> m_P;
    // The print query, open only while the engine prints.
    Recordset *m_query = nullptr;
    Elenco m_elenco = Elenco::Clienti;
    int m_listino = 1;
    QString m_logo;          // path of a readable logo, "" for none
    QSize m_dimensioniLogo;
    // An error of a row callback: it ends the rows and is told once the
    // engine returns.
    std::optional<AppError> m_errore;
};
