#include "canvasloginviewplugin.h"

#include <QCoreApplication>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// A page that takes no certificate error: an untrusted or mismatched
// certificate fails the load.
class LoginPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool certificateError(const QWebEngineCertificateError &) override { return false; }
};

// One profile for every log-in, kept off the disk: cookies and cache in
// memory only. Owned by the application object.
QWebEngineProfile *loginProfile()
{
    static QWebEngineProfile *const profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

} // namespace

QWidget *CanvasLoginViewPlugin::createView(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setPage(new LoginPage(loginProfile(), view));
    return view;
}

void CanvasLoginViewPlugin::load(QWidget *view, const QUrl &url)
{
    static_cast<QWebEngineView *>(view)->load(url);
}

void CanvasLoginViewPlugin::setHtml(QWidget *view, const QString &html)
{
    static_cast<QWebEngineView *>(view)->setHtml(html);
}
