// The stock-row editor: the quantity on hand, the average cost and the last
// load cost of one article in the shop's stock (type 1), written straight
// into its MAGAZZINO row, with no document and no movement.
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class QLabel;
class QLineEdit;
class vkMultiButton;

class frmModificaMagazzino : public QDialog
{
    Q_OBJECT
public:
    explicit frmModificaMagazzino(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the article of `codice` with its type-1 stock row (empty number
    // boxes when it has none); "Articolo inesistente" leaves the boxes as
    // they were.
    void LoadArticolo(const QString &codice);

public slots:
    void cmdCercaArticolo_Click();
    void cmdSalva_Click();
    void cmdEsci_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void caricaArticolo(const QString &codice);
    void salva();
    void numero_LostFocus(QLineEdit *box);
    void svuota();

    AppContext &m_ctx;
    QLabel *lbAttenzione = nullptr;
    QLineEdit *txCodice = nullptr;
    QLabel *lbDescrizione = nullptr;
    QLineEdit *txQuantita = nullptr;
    QLineEdit *txCostoMedio = nullptr;
    QLineEdit *txCostoUltimoCarico = nullptr;
    vkMultiButton *cmdCercaArticolo = nullptr;
    vkMultiButton *cmdSalva = nullptr;
    vkMultiButton *cmdEsci = nullptr;
};
