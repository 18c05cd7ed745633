/*
 * Defines the interfaces' destructors out of line, giving each class one home for its virtual
 * table.
 */
#include "polling/states/stateservices.h"

IChartState::~IChartState() = default;
IStartWindow::~IStartWindow() = default;
ISettingsDialog::~ISettingsDialog() = default;
ILoanedRemotes::~ILoanedRemotes() = default;
IFrequencyAlert::~IFrequencyAlert() = default;
IQuestionViewer::~IQuestionViewer() = default;
ISppProgressWindow::~ISppProgressWindow() = default;
