/*
 * Shows the questions of a demographics store as a checkable list and reports which are ticked.
 * retrieveSettings rebuilds the rows from the store, the two buttons tick or untick the whole
 * list, and checkedSeedIds reads the result back from the rows themselves. The list widget is thus
 * the working copy of the choice, and saveSettings takes its snapshot from there. A language
 * change sets the texts again and refills the list.
 */
#include "shell/settings/demographicspage.h"

#include "core/logs.h"
#include "polling/idemographicssettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DemographicsPage::DemographicsPage(BallotixSettings *settings, IDemographicsSettings *demographics,
                                   QWidget *parent)
    : QWidget(parent), m_settings(settings), m_demographics(demographics)
{
    m_info = new QLabel(this);
    m_info->setWordWrap(true);
    m_questions = new QListWidget(this);
    m_questions->setObjectName(QStringLiteral("questions"));
    m_selectAll = new QPushButton(this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_clearAll = new QPushButton(this);
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_clearAll);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_questions);
    layout->addLayout(buttons);
    retranslate();

    // Captures only the page, so the click handlers below can hold copies of it after the
    // constructor has returned.
    const auto checkAll = [this](Qt::CheckState state) {
        for (int row = 0; row < m_questions->count(); ++row)
            m_questions->item(row)->setCheckState(state);
    };
    connect(m_selectAll, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Checked); });
    connect(m_clearAll, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Unchecked); });
}

void DemographicsPage::retranslate()
{
    m_info->setText(tr("Demographic questions asked in this course:"));
    m_selectAll->setText(tr("Select all"));
    m_clearAll->setText(tr("Clear all"));
}

void DemographicsPage::retrieveSettings()
{
    // Clearing comes before the store check, so a page without a store shows an empty list, and a
    // repeated call does not double the rows.
    m_questions->clear();
    if (!m_demographics)
        return;
    QMap<QString, QString> none;
    // The selected IDs are gathered first, so that each row can be ticked by ID as it is made.
    QStringList selected;
    for (const DemographicsQuestion &question : m_demographics->getSelectedQuestions(none))
        selected << question.seedId;
    for (const DemographicsQuestion &question : m_demographics->getAllQuestions()) {
        auto *item = new QListWidgetItem(question.title, m_questions);
        // The seed ID travels with the row, hidden from the user; checkedSeedIds returns it
        // instead of the title.
        item->setData(Qt::UserRole, question.seedId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(selected.contains(question.seedId) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList DemographicsPage::checkedSeedIds() const
{
    QStringList ids;
    for (int row = 0; row < m_questions->count(); ++row) {
        if (m_questions->item(row)->checkState() == Qt::Checked)
            ids << m_questions->item(row)->data(Qt::UserRole).toString();
    }
    return ids;
}

void DemographicsPage::saveSettings()
{
    // The store offers no write operation yet; the choice is kept on the page.
    m_savedSelection = checkedSeedIds();
    BXDEBUG << "demographic questions chosen:" << m_savedSelection.size();
}

void DemographicsPage::adjustButtonWidths()
{
    ++m_adjustCount;
    // An odd width is raised by one pixel: 75 becomes a minimum of 76, while 80 stays 80.
    for (QPushButton *button : {m_selectAll, m_clearAll}) {
        const int width = button->width();
        button->setMinimumWidth(width % 2 == 0 ? width : width + 1);
    }
}

void DemographicsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Button and info texts come from tr(), but row titles come from the store, so both calls
        // are needed.
        retranslate();
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
