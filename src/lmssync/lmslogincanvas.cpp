/*
 * Logs an instructor in to Canvas through a web page inside the dialog and exchanges the resulting
 * code for an access token. The constructor loads the authorisation page and starts a timer;
 * urlChanged() watches the addresses the view reaches and posts the code, on_ReplyFinished() reads
 * the token, and Login() checks it, saves it if wanted and picks the course. The slots share
 * tokenReply, which is set while an exchange runs, and timer, which is active while the first page
 * loads. The outcome is read from getSelectedCourse(), cancelled and loggedOut, or lies in the
 * client that was passed in.
 */
#include "lmssync/lmslogincanvas.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "core/logs.h"
#include "lms/lmsintegrator.h"
#include "lmssync/canvasloginview.h"
#include "lmssync/lmsclientfactory.h"
#include "lmssync/lmsselectcourse.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

namespace {

// OAuth2 wants the same redirect address in the authorisation request and in the token request, so
// both take it from here. With this out-of-band value the code arrives in the address of a page of
// the LMS, where urlChanged() picks it up.
const QString redirectUri = QStringLiteral("urn:ietf:wg:oauth:2.0:oob");

// https, or plain http to this machine only.
bool allowedOrigin(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QByteArray formField(const QString &name, const QString &value)
{
    return name.toUtf8() + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

const QString LmsLoginCanvas::interruptedPage = QStringLiteral(
    "<html><body><h2><font face=\"Lucida Grande\">Internet connection is interrupted.</font></h2> <font "
    "face=\"Lucida Grande\"><p>Ballotix cannot communicate with Canvas. Please check your internet "
    "connection "
    "and try again.</p></font> </body></html>");

void Ui_LmsLoginCanvas::setupUi(QDialog *dialog)
{
    dialog->resize(792, 579);
    auto *layout = new QVBoxLayout(dialog);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setWeight(75);
    label->setFont(bold);
    // Null when the log-in view module is not there. widgetLogin then becomes a plain label, so it
    // can be used as a widget in either case, but a view call or signal on it needs
    // canvasLoginView() checked first.
    ICanvasLoginView *views = canvasLoginView();
    if (views) {
        widgetLogin = views->createView(dialog);
    } else {
        auto *missing = new QLabel(dialog);
        missing->setAlignment(Qt::AlignCenter);
        missing->setText(LmsLoginCanvas::tr("The Canvas log-in page is not available."));
        widgetLogin = missing;
    }
    widgetLogin->setObjectName(QStringLiteral("widgetLogin"));
    line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    chkSaveCredentials = new QCheckBox(dialog);
    chkSaveCredentials->setObjectName(QStringLiteral("chkSaveCredentials"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(label);
    layout->addWidget(widgetLogin, 1);
    layout->addWidget(line);
    layout->addWidget(chkSaveCredentials);
    layout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::close);
}

void Ui_LmsLoginCanvas::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(LmsLoginCanvas::tr("Learning Management System"));
    label->setText(LmsLoginCanvas::tr("Log in to your learning management system"));
    chkSaveCredentials->setText(LmsLoginCanvas::tr("Automatically log me in to my LMS"));
}

LmsLoginCanvas::LmsLoginCanvas(BallotixSettings *settings, BallotixVariables *variables,
                               AdminWizardConfig setup, unsigned setupIndex, bool storeInSettings,
                               LMSIntegrator *client, QWidget *parent)
    : QDialog(parent), ui(new Ui_LmsLoginCanvas), variables(variables), settings(settings),
      givenClient(client), manager(nullptr), lmsConfig(nullptr), setup(std::move(setup)),
      setupIndex(setupIndex), storeInSettings(storeInSettings), timer(nullptr)
{
    BXDEBUG << "LmsLoginCanvas() constructor";
    ui->setupUi(this);
    manager = new QNetworkAccessManager(this);
    lmsConfig = new LMSConfig(QStringLiteral("./"), this);
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(pageTimeoutMs);
    setFixedSize(size().expandedTo(minimumSizeHint()));
    setWindowModality(Qt::WindowModal);

    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &LmsLoginCanvas::cancelButtonClicked);
    connect(timer, &QTimer::timeout, this, &LmsLoginCanvas::webView_RequestTimeOut);
    // Escape is Cancel, also while the web view, which keeps its keys from
    // the dialog, holds the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The key clicks the button instead of closing the dialog itself, so that cancelled is set as
    // well.
    connect(escape, &QShortcut::activated, ui->buttonBox->button(QDialogButtonBox::Cancel),
            &QPushButton::click);
    if (canvasLoginView()) {
        // The view is the module's QWebEngineView: its signals by name.
        connect(ui->widgetLogin, SIGNAL(urlChanged(QUrl)), this, SLOT(urlChanged(QUrl)));
        connect(ui->widgetLogin, SIGNAL(loadFinished(bool)), this, SLOT(webView_PageLoadFinished(bool)));
        connect(ui->widgetLogin, SIGNAL(loadProgress(int)), this, SLOT(webViewLoadProgress(int)));
        connect(ui->widgetLogin, SIGNAL(loadStarted()), this, SLOT(webViewLoadStarted()));
        connect(ui->widgetLogin, SIGNAL(selectionChanged()), this, SLOT(webViewSelectionChanged()));
        connect(ui->widgetLogin, SIGNAL(titleChanged(QString)), this, SLOT(webViewTitleChanged(QString)));
    }

    ui->chkSaveCredentials->setChecked(lmsConfig->isAutoLogin());
    // Login() stores the box's state as the auto-login setting, so a hidden box has to be
    // unchecked too.
    if (!lmsConfig->isShowSavePasswordOption()) {
        ui->chkSaveCredentials->setChecked(false);
        ui->chkSaveCredentials->hide();
    }

    // The parameter setup hides the member and was moved from above, hence this->setup. Without an
    // address or a view nothing loads and the timer stays off.
    if (!this->setup.URL.trimmed().isEmpty() && canvasLoginView()) {
        // The path is appended as it is, so URL has to end in a slash.
        const QUrl page(this->setup.URL + QStringLiteral("login/oauth2/auth"));
        if (!allowedOrigin(page)) {
            BXWARNING << "Canvas log-in: the set-up's address is neither https nor this machine";
            showPage(interruptedPage);
            return;
        }
        QUrl authorization = page;
        QUrlQuery query;
        // QUrlQuery leaves a plus sign as it stands, and a server reads that as a space in form
        // data, so the id is encoded beforehand.
        query.addQueryItem(QStringLiteral("client_id"),
                           QString::fromLatin1(QUrl::toPercentEncoding(clientId())));
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
        authorization.setQuery(query);
        BXDEBUG << "ui->webViewLogin->setUrl()";
        canvasLoginView()->load(ui->widgetLogin, authorization);
        timer->start();
    }
}

LmsLoginCanvas::~LmsLoginCanvas()
{
    // abort() emits finished at once and so runs on_ReplyFinished(), which is why it comes before
    // ui is deleted.
    if (tokenReply)
        tokenReply->abort();
    delete ui;
}

void LmsLoginCanvas::setPageTimeout(int ms)
{
    timer->setInterval(ms);
    if (timer->isActive())
        timer->start();
}

bool LmsLoginCanvas::getSelectedCourse(QString &courseMapOut, QString &sectionMapOut)
{
    return choice.copyTo(courseMapOut, sectionMapOut);
}

QString LmsLoginCanvas::clientId() const
{
    // The id and clientSecret() hang on the same flag, so that a secret is sent with the id it
    // belongs to.
    return (setup.UseCustomKeys_Canvas ? setup.DeveloperKey_Canvas
                                       : clsGlobalSettingsXml::getCanvasClientId())
        .trimmed();
}

QString LmsLoginCanvas::clientSecret() const
{
    return (setup.UseCustomKeys_Canvas ? setup.DeveloperSecret_Canvas
                                       : clsGlobalSettingsXml::getCanvasClientSecret())
        .trimmed();
}

QUrl LmsLoginCanvas::landingUrl() const
{
    return QUrl(setup.URL + QStringLiteral("login/oauth2/auth"));
}

void LmsLoginCanvas::showPage(const QString &html)
{
    if (canvasLoginView())
        canvasLoginView()->setHtml(ui->widgetLogin, html);
}

void LmsLoginCanvas::cancelButtonClicked()
{
    cancelled = true;
}

void LmsLoginCanvas::urlChanged(QUrl pVarNewURL)
{
    const QUrlQuery query(pVarNewURL);
    // Decoded here because formField() encodes it again: a code a%2Fb left encoded would go out as
    // a%252Fb.
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).trimmed();
    if (code.isEmpty()) {
        const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded).trimmed();
        if (error.isEmpty())
            return;
        BXDEBUG << "This is rejected access by the user: " << error.left(40);
        if (error == QLatin1String("access_denied")) {
            QMessageBox::information(this, tr("Learning Management System"),
                                     tr("Access denied request cancelled by user."));
            close();
        }
        return;
    }
    // A code counts on the set-up's own landing page only: another page's
    // address would get the client secret sent with its code.
    const QUrl landing = landingUrl();
    // port(-1) yields -1 where an address names no port, so two addresses without one match. The
    // query is left out of the comparison, since it carries the code.
    if (pVarNewURL.scheme() != landing.scheme() || pVarNewURL.host() != landing.host() ||
        pVarNewURL.port(-1) != landing.port(-1) || pVarNewURL.path() != landing.path()) {
        BXWARNING << "Canvas log-in: a code on another address is ignored";
        return;
    }
    // One exchange at a time: the view may report further addresses while a reply is pending.
    // on_ReplyFinished() clears the pointer, after which a new code is taken.
    if (tokenReply)
        return;
    const QUrl tokenUrl(setup.URL + QStringLiteral("login/oauth2/token"));
    request = QNetworkRequest(tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    // A redirect is not followed, so the body with the secret and the code is sent to tokenUrl
    // only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body = formField(QStringLiteral("client_id"), clientId()) + '&' +
                            formField(QStringLiteral("redirect_uri"), redirectUri) + '&' +
                            formField(QStringLiteral("client_secret"), clientSecret()) + '&' +
                            formField(QStringLiteral("code"), code);
    BXDEBUG << "Canvas token request to" << tokenUrl.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    tokenReply = manager->post(request, body);
    connect(tokenReply, &QNetworkReply::finished, this, &LmsLoginCanvas::on_ReplyFinished);
}

void LmsLoginCanvas::on_ReplyFinished()
{
    // A copy is kept since tokenReply is cleared before Login(), whose message box runs an event
    // loop in which urlChanged() can start another exchange.
    QNetworkReply *reply = tokenReply;
    if (!reply)
        return;
    reply->deleteLater();
    tokenReply.clear();
    // A body that is not a JSON object, as after a broken connection, gives an empty object; the
    // test below then ends the exchange with the dialog still open.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    BXDEBUG << "Canvas token reply, status"
            << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing member is not null: it logs in with an empty token, which the
    // client's check refuses with its message.
    if (!answer.isEmpty() && !answer.value(QStringLiteral("access_token")).isNull())
        Login(answer.value(QStringLiteral("access_token")).toString());
}

// Tries the token on a client of its own and fills givenClient only after the check, the course
// list and a stored course have all succeeded. A failed check or an empty list returns with the
// dialog open; otherwise it closes.
void LmsLoginCanvas::Login(QString token)
{
    lmsConfig->setAutoLogin(ui->chkSaveCredentials->isChecked());
    const QString trimmed = token.trimmed();
    std::unique_ptr<LMSIntegrator> client(makeLmsClient(LMSCanvas, setup, int(setupIndex), this));
    client->setToken(trimmed);
    client->setInstSsoKey(trimmed);
    client->setLmsUrl(setup.URL);
    client->setSsoKey(QString());
    client->setUserName(QString());
    client->setPassword(QString());

    const QString failure = client->verifyCredentials().trimmed();
    if (!failure.isEmpty()) {
        QMessageBox::information(this, tr("Learning Management System"), failure);
        return;
    }
    const int index = int(setupIndex);
    // The token is kept in the set-up's ssoKey slot, and the user name and instructor key beside
    // it are cleared. isVisible() keeps a hidden option from saving.
    if (ui->chkSaveCredentials->isVisible() && ui->chkSaveCredentials->isChecked()) {
        lmsConfig->setSsoKey(trimmed, index);
        lmsConfig->setUserName(QString(), index);
        lmsConfig->setInstSSOKey(QString(), index);
    }
    const QMap<QString, QString> courses = client->downloadCourseList();
    if (courses.isEmpty())
        return;

    if (!givenClient) {
        LMSSelectCourse::choose(LMSCanvas, settings, variables, courses, storeInSettings, this, &choice,
                                &loggedOut, &cancelled);
    } else {
        // value(0) gives an empty text for an empty result, so without a stored course givenClient
        // stays as it was, and the dialog still closes.
        const QString storedId =
            LMSSelectCourse::storedCourse(settings, courses, this, true).value(0).trimmed();
        if (!storedId.isEmpty()) {
            // Read back from lmsConfig because setup dates from the opening of the dialog and
            // lacks a key saved just now. An index beyond the list yields a default entry instead
            // of failing.
            QList<AdminWizardConfig> setups;
            lmsConfig->getAdminWizardConfig(setups);
            givenClient->setCourseId(storedId);
            givenClient->setSsoKey(setups.value(index).ssoKey);
            givenClient->setToken(trimmed);
            givenClient->setLmsUrl(setup.URL);
            givenClient->setUserName(QString());
            givenClient->setPassword(QString());
            givenClient->setInstSsoKey(QString());
        }
    }
    close();
}

void LmsLoginCanvas::webView_PageLoadFinished(bool pVarLoadFlag)
{
    BXDEBUG << QStringLiteral("webView_PageLoadFinished(%1)").arg(pVarLoadFlag);
    // A successful load ends the wait for good, as nothing starts the timer again: from then on a
    // failed load is ignored here.
    if (pVarLoadFlag) {
        timer->stop();
        return;
    }
    // Only while the first page loads: later pages have no bound.
    if (!timer->isActive())
        return;
    BXDEBUG << "webView_RequestTimeOut()";
    webView_RequestTimeOut();
}

void LmsLoginCanvas::webView_RequestTimeOut()
{
    // Stopped first: the load the page replaces ends as failed, which must
    // not show the page again.
    timer->stop();
    showPage(interruptedPage);
    BXDEBUG << "Canvas log-in: the connection-interrupted page is shown";
}

// This slot and the three after it only write to the log; the dialog reacts to the view through
// urlChanged() and webView_PageLoadFinished().
void LmsLoginCanvas::webViewLoadProgress(int progress)
{
    BXDEBUG << QStringLiteral("webViewLoadProgress(progress=%1)").arg(progress);
}

void LmsLoginCanvas::webViewLoadStarted()
{
    BXDEBUG << "webViewLoadStarted()";
}

void LmsLoginCanvas::webViewSelectionChanged()
{
    BXDEBUG << "webViewSelectionChanged()";
}

void LmsLoginCanvas::webViewTitleChanged(QString title)
{
    BXDEBUG << QStringLiteral("webViewTitleChanged(title=%1)").arg(title.left(80));
}
