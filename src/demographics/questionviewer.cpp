/*
 * Builds a fixed-size, read-only window in large bold type and fills it once, in the constructor,
 * with the string that the static text() puts together from the question.
 */
#include "demographics/questionviewer.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QuestionViewer::QuestionViewer(DemographicsQuestion question, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QuestionViewer"));
    resize(733, 499);
    auto *layout = new QVBoxLayout(this);
    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setReadOnly(true);
    QFont font = plainTextEdit->font();
    font.setWeight(75);
    font.setPointSizeF(font.pointSizeF() * 2);
    plainTextEdit->setFont(font);
    const qreal tab = plainTextEdit->tabStopDistance();
    // Three quarters of the default distance, cut to whole pixels: 80 would become 60.
    plainTextEdit->setTabStopDistance(int(tab - tab / 4));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(plainTextEdit);
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A Close button has the reject role, so this is the connection that shuts the window.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setWindowTitle(tr("Question Viewer"));
    // Gives 673 by 419 and replaces the size set by resize above.
    setFixedSize(733 - 60, 499 - 80);
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint);
    plainTextEdit->setPlainText(text(question));
}

QString QuestionViewer::text(const DemographicsQuestion &question)
{
    QString shown = question.description + QStringLiteral("\n\n");
    const QString letters = QStringLiteral("ABCDE");
    for (int i = 0; i < 5; ++i) {
        const QString caption = question.caption(i);
        // A skipped caption still uses up its letter: with only captions 0 and 2 filled, the lines
        // are A) and C).
        if (!caption.isEmpty())
            shown += letters.at(i) + QStringLiteral(")\t") + caption + QLatin1Char('\n');
    }
    return shown;
}
