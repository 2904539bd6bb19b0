// The print of any grid list: the user picks and orders the visible columns,
// sets the margins, and the rows are laid out on pages in the best fitting
// font and orientation and shown in the preview.
#pragma once

#include "data/AppContext.h"
#include "preview/Pagora.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class iGrid;
class QWidget;
class QLineEdit;
class QListWidget;
class vkMultiButton;
class Label_Bexa;
class QCheckBox;

namespace Pagora {
class Page;
class Pages;
class Preview;
}

namespace frmPrintIGrid {
// Returns once the window is closed or the print started from it has ended,
// so the caller may change its grid again right after.
void ShowPrint(AppContext &ctx, iGrid &grid, const QString &title, bool printDirect, QWidget *parent = nullptr);

// Screen twips per pixel the column widths are measured in.
constexpr float kTwipsPerPixel = 15;

// What the fit rule chose: row font size, row height, column scale factor
// and left offset (cm), and whether the pages turned to landscape; W is the
// page width the rule ended on.
struct Adattamento
{
    float f = 10;
    float r = 0.5f;
    float s = 1.25f;
    float o = 0;
    bool orizzontale = false;
    float W = 0;
};

// The fit rule over the pixel widths of the checked columns, in print
// order, with horizontal margin h and page width W (cm). A total equal to
// the width fits.
Adattamento RegolaAdattamento(const QList<int> &pixel, float h, float W, float t = kTwipsPerPixel);

// One entry of the field list.
struct CampoStampa
{
    QString key;
    QString header;
    bool checked = true;
};

// Lays the grid's rows out on `pages` (empty on entry): portrait pages of the
// given printable size in cm, landscape 29.7 x 21 when the fit rule says so,
// title, date and page number on every page, the rules and the headings of
// the checked fields, one line per grid row (hidden rows too). The sheet is
// set up at once; the pages are made a few at a time by Avanza, so the
// preview can show the first page while the others are still to come.
class Impaginazione
{
public:
    Impaginazione(Pagora::Pages &pages, const iGrid &grid, const QList<CampoStampa> &campi, float h, float v,
                  float larghezza, float altezza, const QString &titolo, const QDate &oggi,
                  float t = kTwipsPerPixel);
    // Lays out rows until `pagine` more pages are full or the grid ends;
    // true while rows are left.
    bool Avanza(int pagine);
    void Completa() { while (Avanza(64)) {} }
    bool Finita() const { return m_row > m_righe; }

private:
    void nuovaPagina();

    Pagora::Pages &m_pages;
    const iGrid &m_grid;
    float m_h, m_v;
    QString m_titolo, m_data;
    Adattamento m_a;
    QList<int> m_colonne;
    QList<QString> m_intestazioni;
    QList<float> m_larghezze;
    QList<qint32> m_allinea;
    float m_H = 0, m_y = 0;
    bool m_nuova = true;
    qint16 m_numeroPagina = 0;
    int m_row = 1, m_righe = 0;
    std::shared_ptr<Pagora::Page> m_pagina;
};

// The whole layout at once.
void CostruisciPagine(Pagora::Pages &pages, const iGrid &grid, const QList<CampoStampa> &campi, float h, float v,
                      float larghezza, float altezza, const QString &titolo, const QDate &oggi,
                      float t = kTwipsPerPixel);

// A margin box's text as it reads: the number at its start, "." as the
// decimal point, 0 when it starts with no number.
double NumeroMargine(const QString &testo);

// The file name an export is handed: the default extension (".csv" for 3,
// ".htm" for 4, ".txt" otherwise) appended unless the name already ends in
// it, ignoring case.
QString EstensioneEsportazione(int formato);
QString NomeEsportazione(const QString &nome, int formato);

// The save dialog of the export: title, default extension and the name it
// starts from; it answers the chosen name, or the starting name on cancel.
// Tests install their own; an empty function brings the real dialog back.
using DialogoSalvataggio = std::function<QString(const QString &titolo, const QString &estensione,
                                                 const QString &iniziale, QWidget *parent)>;
DialogoSalvataggio ImpostaDialogoSalvataggio(DialogoSalvataggio dialogo);

// The window; one instance lives from the first print until it is closed.
class Finestra : public QDialog
{
    Q_OBJECT
public:
    explicit Finestra(AppContext &ctx, QWidget *parent = nullptr);
    ~Finestra() override;

    // Fills the field list from the grid's visible columns (keys given to
    // keyless columns), all checked, none current.
    void Carica(iGrid &grid, const QString &title);
    QList<CampoStampa> Campi() const;
    bool Scaricata() const { return m_scaricata; }
    void setAnteprima(bool on);

public slots:
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdImpostaStampante_Click();
    void cmdStampa_Click();
    void cmdAnnulla_Click();
    void Prw_Exporting(Pagora::ARDestination &iFormat);
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lsFields_Click();
    void scambia(int a, int b);

    AppContext &m_ctx;
    iGrid *mGrid = nullptr;
    QString mTitle;
    QList<QString> mKeys;
    Pagora::Preview *Prw = nullptr;
    QString m_ultimoFile;
    bool m_scaricata = false;
    bool m_centrata = false;

    Label_Bexa *lbCampi = nullptr;
    QListWidget *lsFields = nullptr;
    vkMultiButton *cmdUp = nullptr;
    vkMultiButton *cmdDown = nullptr;
    Label_Bexa *lbMargHor = nullptr;
    Label_Bexa *lbMargVert = nullptr;
    QLineEdit *txMargHor = nullptr;
    QLineEdit *txMargVert = nullptr;
    vkMultiButton *cmdImpostaStampante = nullptr;
    vkMultiButton *cmdStampa = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    QCheckBox *ckAnteprima = nullptr;
};
}
