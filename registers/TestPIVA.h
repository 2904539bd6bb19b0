// The check of a VAT number against the EU's VIES service: one SOAP
// checkVatApprox request posted over HTTPS to the endpoint of the data
// folder's settings, with a time-out, and the reply read as XML. The check
// has three outcomes: the service confirms the number, the service says it
// is not registered, or the check could not be made (no network, a time-out,
// a SOAP fault, a reply without an answer); only the second means "not
// present".
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

enum class EsitoVies { Valida, NonValida, NonVerificabile };

struct RispostaVies
{
    EsitoVies esito = EsitoVies::NonVerificabile;
    // Why the check could not be made (the fault text of the service, the
    // network error); "" otherwise.
    QString dettaglio;
};

// The endpoint: key VIESENDPOINT of section CONFIG in the data folder's
// Quindaro.ini, or the public service when the key is missing or blank.
inline constexpr const char *kEndpointViesPredefinito =
    "https://ec.europa.eu/taxation_customs/vies/services/checkVatService";
inline constexpr const char *kChiaveEndpointVies = "VIESENDPOINT";
QString EndpointVies();

// The whole request for one number: the SOAP 1.1 envelope with the VIES
// namespaces, the two values escaped as XML text.
QByteArray RichiestaVies(const QString &paese, const QString &numero);

// Reads the service's reply: the <valid> element of a checkVatApproxResponse
// gives Valida or NonValida; a SOAP fault, a text that is no XML or a reply
// without that element give NonVerificabile with what is known.
RispostaVies LeggiRispostaVies(const QByteArray &risposta);

// True when a connection to the endpoint's host can be opened now. The
// window that asks (`owner`) takes no input while the attempt runs.
bool VerificaConnessione(const QString &endpoint, QWidget *owner = nullptr);
bool VerificaConnessione(QWidget *owner = nullptr);

// Asks the service about `numero` (without its country prefix) of the
// country `paese`. The call returns when the reply is in or the time-out has
// passed; meanwhile the event loop runs and `owner` takes no input. Nothing
// is shown to the user: the caller tells the outcome.
RispostaVies TestPIVA(const QString &paese, const QString &numero, QWidget *owner = nullptr);
RispostaVies TestPIVA(const QString &endpoint, const QString &paese, const QString &numero, QWidget *owner);

// The whole wait for a reply, connection included.
constexpr int kTimeoutViesSecondi = 20;

// Seams for tests: plain http to 127.0.0.1 (a local test server) accepted
// besides https, and a shorter time-out (0 gives the real one back).
void ConsentiViesLocale(bool consenti);
void SetTimeoutViesMs(int ms);
