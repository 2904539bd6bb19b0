// The list of the delivery addresses of a customer's earlier documents: the
// user picks one for the document being written, or cancels.
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class iGrid;
struct iGridDoubleClickArgs;
class vkMultiButton;

class frmDestinazioni : public QDialog
{
    Q_OBJECT
public:
    explicit frmDestinazioni(AppContext &ctx, QWidget *parent = nullptr);
    ~frmDestinazioni() override;

    // Lists the addresses of the customer's documents and, when there is
    // any, waits until the user picks one or cancels; with none the dialog
    // is not shown and its tag stays "".
    void SetForm(qint64 idCliente);
    void SetLingua();

    // "OK" after a choice, "" otherwise.
    QString tag() const { return m_tag; }
    // The address of the current row ("" for a Null address or no row).
    QString DestinazioneScelta() const;

public slots:
    void cmdConferma_Click();
    void cmdAnnulla_Click();
    // The close box (and Escape) cancel.
    void reject() override;

private:
    void iGrid_DblClick(iGridDoubleClickArgs &e);

    AppContext &m_ctx;
    QString m_tag;

    iGrid *iGrid1 = nullptr;
    vkMultiButton *cmdConferma = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
};

// What the document window's address button does once a customer of the
// list is chosen: the dialog for that customer, and on a choice the address
// put into `destinazione` (true). Cancelled, or with no earlier address,
// `destinazione` stays as it was (false).
bool CercaDestinazione(AppContext &ctx, qint64 idCliente, QString &destinazione, QWidget *parent = nullptr);
