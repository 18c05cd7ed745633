/*
 * Edits how results are drawn: colors for multiple choice, chart type, sorting and detail for
 * numeric answers, and the length compared for short answers. The constructor builds the form with
 * its defaults, retrieveSettings() replaces them with the stored values, and save() writes the
 * widgets back. The number lists are tied to the settings by position, so the first number of each
 * list appears again as an offset in both of those methods. The two chart types each have their
 * own detail fields, which are enabled and disabled with the chart's radio button.
 */
#include "shell/settings/resultspage.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Fills the list in rising order, so the entry at index i is first + i. Callers rely on this to
// turn an index into a number and back without reading the text. The parent owns the returned box.
QComboBox *numberList(QWidget *parent, const QString &name, int first, int last)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(50);
    for (int n = first; n <= last; ++n)
        box->addItem(QString::number(n));
    return box;
}
} // namespace

ResultsPage::ResultsPage(BallotixSettings *settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    resize(864, 440);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));

    m_mcGroup = new QGroupBox(this);
    m_color = new QRadioButton(m_mcGroup);
    m_color->setObjectName(QStringLiteral("color"));
    m_monochrome = new QRadioButton(m_mcGroup);
    m_monochrome->setObjectName(QStringLiteral("monochrome"));
    auto *mcLayout = new QVBoxLayout(m_mcGroup);
    mcLayout->addWidget(m_color);
    mcLayout->addWidget(m_monochrome);

    m_numGroup = new QGroupBox(this);
    m_barChart = new QRadioButton(m_numGroup);
    m_barChart->setObjectName(QStringLiteral("barChart"));
    m_histo = new QRadioButton(m_numGroup);
    m_histo->setObjectName(QStringLiteral("histo"));
    // Radio buttons with the same parent exclude each other by default. The four in m_numGroup are
    // two separate choices, so chart type and sort order each need their own group; otherwise
    // choosing an order would uncheck the chart.
    auto *chartGroup = new QButtonGroup(this);
    chartGroup->addButton(m_barChart);
    chartGroup->addButton(m_histo);
    m_numSortByPopular = new QRadioButton(m_numGroup);
    m_numSortByPopular->setObjectName(QStringLiteral("numSortByPopular"));
    m_numSortInNumeric = new QRadioButton(m_numGroup);
    m_numSortInNumeric->setObjectName(QStringLiteral("numSortInNumeric"));
    m_numSortGroup = new QButtonGroup(this);
    m_numSortGroup->setObjectName(QStringLiteral("numSortGroup"));
    // The ids are the stored sort values: 0 for most popular, 1 for numeric order.
    m_numSortGroup->addButton(m_numSortByPopular, 0);
    m_numSortGroup->addButton(m_numSortInNumeric, 1);
    m_nSignificantFigLabel = new QLabel(m_numGroup);
    m_nSignificantFigLabel->setObjectName(QStringLiteral("nSignificantFigLabel"));
    // Starts at 1, so index and setting differ by 1.
    m_barDetail = numberList(m_numGroup, QStringLiteral("barDetail"), 1, 8);
    m_nBinsLabel = new QLabel(m_numGroup);
    m_nBinsLabel->setObjectName(QStringLiteral("nBinsLabel"));
    // Starts at 3, so index and setting differ by 3; index 7, the last, is 10 bins.
    m_histoDetail = numberList(m_numGroup, QStringLiteral("histoDetail"), 3, 10);
    m_meanStd = new QCheckBox(m_numGroup);
    m_meanStd->setObjectName(QStringLiteral("meanStd"));
    auto *numLayout = new QGridLayout(m_numGroup);
    numLayout->addWidget(m_barChart, 0, 0);
    numLayout->addWidget(m_histo, 0, 1);
    numLayout->addWidget(m_numSortByPopular, 1, 0);
    numLayout->addWidget(m_numSortInNumeric, 2, 0);
    auto *figRow = new QHBoxLayout;
    figRow->addWidget(m_nSignificantFigLabel);
    figRow->addWidget(m_barDetail);
    figRow->addStretch();
    numLayout->addLayout(figRow, 3, 0);
    auto *binRow = new QHBoxLayout;
    binRow->addWidget(m_nBinsLabel);
    binRow->addWidget(m_histoDetail);
    binRow->addStretch();
    numLayout->addLayout(binRow, 1, 1);
    numLayout->addWidget(m_meanStd, 2, 1);

    m_alphaGroup = new QGroupBox(this);
    m_label3 = new QLabel(m_alphaGroup);
    m_label3->setObjectName(QStringLiteral("label_3"));
    m_alphaPrecision = numberList(m_alphaGroup, QStringLiteral("alphaPrecision"), 1, 16);
    auto *alphaLayout = new QHBoxLayout(m_alphaGroup);
    alphaLayout->addWidget(m_label3);
    alphaLayout->addWidget(m_alphaPrecision);
    alphaLayout->addStretch();

    m_displayGroup = new QGroupBox(this);
    m_showRegisteredRemoteOnly = new QCheckBox(m_displayGroup);
    m_showRegisteredRemoteOnly->setObjectName(QStringLiteral("showRegisteredRemoteOnlyCheckBox"));
    m_affectResultsLabel = new QLabel(m_displayGroup);
    m_affectResultsLabel->setObjectName(QStringLiteral("affectResultsLabel"));
    QFont smaller = m_showRegisteredRemoteOnly->font();
    // pointSizeF() is -1 for a font sized in pixels, and a size of 1 or less would drop to zero or
    // below, so such fonts keep their size.
    if (smaller.pointSizeF() > 1.0)
        smaller.setPointSizeF(smaller.pointSizeF() - 1.0);
    m_affectResultsLabel->setFont(smaller);
    auto *displayLayout = new QHBoxLayout(m_displayGroup);
    displayLayout->addWidget(m_showRegisteredRemoteOnly);
    displayLayout->addWidget(m_affectResultsLabel);
    displayLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_mcGroup);
    layout->addWidget(m_numGroup);
    layout->addWidget(m_alphaGroup);
    layout->addWidget(m_displayGroup);
    layout->addStretch();

    m_color->setChecked(true);
    m_barChart->setChecked(true);
    // These are indexes, not numbers: 5 significant figures, 5 bins and 1 character.
    m_barDetail->setCurrentIndex(4);
    m_histoDetail->setCurrentIndex(2);
    m_alphaPrecision->setCurrentIndex(0);
    retranslate();

    // Connected after the defaults are set, so checking m_barChart above does not reach these
    // slots; retrieveSettings() sets the first enabled state itself.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_histoDetail, m_nBinsLabel, m_meanStd})
        connect(m_histo, &QRadioButton::toggled, widget, &QWidget::setEnabled);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_barDetail, m_nSignificantFigLabel})
        connect(m_barChart, &QRadioButton::toggled, widget, &QWidget::setEnabled);
}

// The number lists are not refilled here: they hold plain digits with nothing to translate, and so
// keep their selection.
void ResultsPage::retranslate()
{
    m_infoLabel->setText(
        tr("Changes to Results settings do not apply to sessions you\u2019ve held in the past."));
    m_mcGroup->setTitle(tr("Multiple choice results"));
    m_color->setText(tr("Color"));
    m_monochrome->setText(tr("Monochrome"));
    m_numGroup->setTitle(tr("Numeric results"));
    m_barChart->setText(tr("Bar chart"));
    m_histo->setText(tr("Histograms"));
    m_numSortByPopular->setText(tr("Sort responses by most popular"));
    m_numSortInNumeric->setText(tr("Sort responses in numeric order"));
    m_nSignificantFigLabel->setText(tr("Number of significant figures:"));
    m_nBinsLabel->setText(tr("Number of bins:"));
    m_meanStd->setText(tr("Show mean and standard deviation"));
    m_alphaGroup->setTitle(tr("Short answer results"));
    m_label3->setText(tr("Number of significant characters:"));
    m_displayGroup->setTitle(tr("Results display"));
    m_showRegisteredRemoteOnly->setText(tr("Only display results from registered remotes"));
    m_affectResultsLabel->setText(tr("(affects results chart only)"));
}

void ResultsPage::retrieveSettings()
{
    // The defaults from the constructor stay in the form.
    if (!m_settings) {
        BXDEBUG << "Warning: Settings not set! set default values";
        return;
    }
    QRadioButton *mc = m_settings->getResultsMC() ? m_color : m_monochrome;
    mc->setChecked(true);
    mc->setFocus(Qt::OtherFocusReason);
    (m_settings->getResultsNumSort() == 1 ? m_numSortInNumeric : m_numSortByPopular)->setChecked(true);
    // The cast comes before the subtraction so that the result can be negative: a stored 0 gives
    // -1, which selects nothing, while a stored 5 gives index 4.
    m_barDetail->setCurrentIndex(static_cast<int>(m_settings->getNumSig()) - 1);
    // A stored 5 gives index 2; a number outside 3 to 10 has no entry and leaves the list without
    // a selection.
    m_histoDetail->setCurrentIndex(static_cast<int>(m_settings->getNumBins()) - 3);
    m_meanStd->setChecked(m_settings->getShowStandardDeviation());
    m_alphaPrecision->setCurrentIndex(static_cast<int>(m_settings->getAlphaSig()) - 1);
    // Set by hand too: no toggled() fires when the button was already checked.
    if (m_settings->getResultsNum()) {
        BXDEBUG << "Retrieve chart";
        m_barChart->setChecked(true);
        // Disabling is all that must be done by hand. The fields of the chosen chart are enabled
        // already, either since construction or by toggled() when its button became checked.
        m_histoDetail->setEnabled(false);
        m_nBinsLabel->setEnabled(false);
        m_meanStd->setEnabled(false);
        // Comes after the setFocus() call for the multiple-choice button, so the focus ends up on
        // the chart type.
        m_barChart->setFocus(Qt::OtherFocusReason);
    } else {
        BXDEBUG << "Retrieve histo";
        m_histo->setChecked(true);
        m_barDetail->setEnabled(false);
        m_nSignificantFigLabel->setEnabled(false);
        m_histo->setFocus(Qt::OtherFocusReason);
    }
    m_showRegisteredRemoteOnly->setChecked(m_settings->getShowRegisteredRemoteOnly());
}

void ResultsPage::save()
{
    if (!m_settings)
        return;
    m_settings->setResultsMC(m_color->isChecked());
    // checkedId() is -1 while neither sort button is checked, as after construction without a
    // load. Cast directly to unsigned that would be a huge number, so it is stored as 0, most
    // popular.
    const int sort = m_numSortGroup->checkedId();
    m_settings->setResultsNumSort(sort == 0 || sort == 1 ? static_cast<unsigned>(sort) : 0u);
    // Turns the index back with the offset used when loading: index 4 is stored as 5. The detail
    // of the chart not in use is written as well, so it is kept for a later change of type.
    m_settings->setNumSig(static_cast<unsigned>(m_barDetail->currentIndex() + 1));
    m_settings->setNumBins(static_cast<unsigned>(m_histoDetail->currentIndex() + 3));
    m_settings->setShowStandardDeviation(m_meanStd->isChecked());
    m_settings->setAlphaSig(static_cast<unsigned>(m_alphaPrecision->currentIndex() + 1));
    // One flag holds the chart type: true for the bar chart, false for the histogram.
    m_settings->setResultsNum(m_barChart->isChecked());
    m_settings->setShowRegisteredRemoteOnly(m_showRegisteredRemoteOnly->isChecked());
}

void ResultsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
