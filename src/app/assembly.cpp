#include "app/assembly.h"

#include "app/adapters.h"
#include "app/higherstates.h"
#include "cloud/ballotixnimbbase.h"
#include "cloud/ballotixnimbmanager.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/protocolnimbclicker.h"
#include "cloud/serverpath.h"
#include "cloudui/eventbeaconstarter.h"
#include "cloudui/instructorregistration.h"
#include "cloudui/instructorregistrationpage.h"
#include "cloudui/nimbpollingpage.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/buildswitches.h"
#include "core/coursemodel.h"
#include "core/keychaincredentialstore.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "demographics/demographicspage.h"
#include "demographics/demographicssettings.h"
#include "demographics/spp/selfpaceddialogs.h"
#include "demographics/spp/sppprogress.h"
#include "demographics/spp/sppprogresswindow.h"
#include "engine/device/settingsapi.h"
#include "engine/qt/ballotixhid.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/reports/ballotixapi.h"
#include "engine/vote/capturebasecodemodel.h"
#include "gradebook/gradebookwindow.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/synchronize.h"
#include "lmssync/lmsregistrationpage.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/lcd/lcdscreenmessage.h"
#include "polling/screenshot/screenshot.h"
#include "polling/statemachine/statemachine.h"
#include "polling/states/statepollingvotes.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/stylewhite.h"
#include "polling/votetimer/votetimer.h"
#include "polling/warning/multipleclickerswarning.h"
#include "polling/wiring/isendkeys.h"
#include "polling/wiring/presentationpaging.h"
#include "polling/wiring/signalstriggeractions.h"
#include "remotes/loans/loanclicker.h"
#include "remotes/rollcall/rollcallgui.h"
#include "remotes/rollcall/rollcallmodel.h"
#include "remotes/rollcall/rollcallsession.h"
#include "reports/exportsessiondata.h"
#include "sessions/demographicsrun.h"
#include "sessions/resumesessionparser.h"
#include "sessions/sessionloans.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackexporter.h"
#include "sessions/votesessionstackprocess.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/appsettings.h"
#include "shell/startwindow/mainwindow.h"
#include "shell/startwindow/selectlanguage.h"
#include "shell/startwindow/splash.h"
#include "shell/widgets/pollingquestionviewer.h"
#include "shell/widgets/unregisteredremotes.h"
#include "updater/iupdater.h"
#include "updater/updatergui.h"
#include "webvoting/ballotixwebbase.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/protocolwebclickerzutest.h"
#include "webvoting/webclickerapi.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

Assembly::Assembly(QApplication *application, BallotixVariables *variables, Splash *splash,
                   ActionList *actions, IUpdater *updater, UpdaterGUI *updaterGUI, bool updateInstalled,
                   bool updatesSwitch, bool webAndCloudSwitch, bool registrationTabSwitch,
                   bool registrationAtStartSwitch)
    : application(application), variables(variables), splash(splash), actions(actions), updater(updater),
      updaterGUI(updaterGUI)
{
    // Escape answers every message box of the program; each opens wide
    // enough for its title.
    ModalBox::installEscapeRule();
    ModalBox::installTitleRule();

    // The user's credential store, before anything reads an LMS set-up.
    credentials = std::make_unique<KeychainCredentialStore>();
    setCredentialStore(credentials.get());

    // Settings.
    sendKeys.reset(createSendKeys());
    appSettings = std::make_unique<AppSettings>(variables->organizationKey, variables->shortName);
    BXDEBUG << "appSettings->fileName()=" << appSettings->fileName();
    settings = std::make_unique<BallotixSettings>(variables);
    demographics = std::make_unique<DemographicsSettings>(settings.get());
    settingsAPI = std::make_unique<SettingsAPI>(settings.get());
    nimbManager = std::make_unique<BallotixNimbManager>(settings.get());
    zuManager = std::make_unique<BallotixZuManager>(settings.get());
    serverPath = std::make_unique<ServerPath>(settings.get());

    // The base-station vote source; its threads start when the machine has
    // started and opens the sources. The web and cloud sources are off in
    // this build.
    baseEvents = std::make_unique<BaseManagementEventsQt>();
    api = std::make_unique<BallotixAPI>(baseEvents.get(), settingsAPI.get(), settings.get());
    station = std::make_unique<BallotixHID>(api.get(), baseEvents.get(), baseEvents.get(), splash);
    // The cloud's protocol and facade; its connect thread ends at once while
    // the web-and-cloud sources switch is off.
    nimbProtocol = std::make_unique<ProtocolNimbClicker>(BuildSwitches::analyticsBeacons);
    nimbEvents = std::make_unique<BaseManagementEventsQt>();
    nimbApi = std::make_unique<NimbClickerAPI>(nimbEvents.get(), nimbManager.get(), nimbProtocol.get(),
                                               BuildSwitches::webAndCloudSources);
    // The cloud vote source, built in every configuration.
    nimbBase = std::make_unique<BallotixNimbBase>(nimbEvents.get(), nimbApi.get(), nimbManager.get(),
                                                  variables, splash);
    // The legacy web-voting source, built always; it polls only when the
    // Controller is given it below.
    webProtocol = std::make_unique<ProtocolWebClickerZuTest>();
    webEvents = std::make_unique<BaseManagementEventsQt>();
    webApi = std::make_unique<WebClickerAPI>(webEvents.get(), zuManager.get(), webProtocol.get());
    webSource =
        std::make_unique<BallotixWebBase>(webEvents.get(), webApi.get(), zuManager.get(), variables, splash);

    // The polling core.
    timer = std::make_unique<VoteTimer>(int(settings->getTimer()), 20);
    timer->setSettings(settings.get());
    QObject::connect(settings.get(), &BallotixSettings::settingsUpdatedSignal, timer.get(),
                     &VoteTimer::retrieveSettings);
    parameters = new SessionsParameters;
    voteEvents = std::make_unique<VoteEventsQt>();
    // Roll call's one model; the stack wraps it in a session per roll call.
    rollCallModel = std::make_unique<RollCallModel>(voteEvents.get());
    stack = std::make_unique<VoteSessionStack>(voteEvents.get(), settings.get(), rollCallModel.get());
    stack->setRollCallSessionMaker(
        [](RollCallModel *model, IVoteEvents *events) { return new RollCallSession(model, events); });
    captureModel = std::make_unique<CaptureBaseCodeModel>(voteEvents.get());
    stack->captureModel = captureModel.get();
    demographicsRun = std::make_unique<DemographicsRun>();
    loans = std::make_unique<SessionLoans>();
    style = std::make_unique<StyleWhite>();
    toolbar = std::make_unique<PollingToolbarHost>(
        [this] {
            auto *window = new BallotixLite(this->application, stack.get(), parameters, settings.get(),
                                            demographics.get(), demographicsRun.get(), this->actions,
                                            timer.get(), baseEvents.get(), style.get());
            // The course's demographic questions fill the toolbar menu's submenu.
            QObject::connect(window, &BallotixLite::demographicsQuestionsLoaded, this->actions,
                             &ActionList::updateDemographicsMenu);
            return window;
        },
        demographicsRun.get());
    // The question viewer, shown by the polling state over the presentation.
    questionViewer = std::make_unique<QuestionViewerHost>([] { return new PollingQuestionViewer; });

    controller = std::make_unique<Controller>(settings.get(), stack.get(), parameters, zuManager.get(),
                                              nimbManager.get(), actions);
    controller->addBaseInterface(station.get());
    nimbBase->registerWith(controller.get(), webAndCloudSwitch);
    if (webAndCloudSwitch)
        controller->addBaseInterface(webSource.get());
    QObject::connect(controller.get(), &Controller::sppDurationUpdatedSignal, timer.get(),
                     &VoteTimer::retrieveSppDuration);

    // The loaned-remote dialog, shown by the loan action; it keeps the
    // session's loans for the session file.
    loanClicker = std::make_unique<LoanClickerHost>(
        [this] {
            return new LoanClicker(settings.get(), controller.get(), captureModel.get(), voteEvents.get(),
                                   style.get(), loans.get());
        },
        loans.get());

    // The remaining windows and workers.
    freqAlert = std::make_unique<FreqAlertHost>([this] { return new FreqAlertMessage(settings.get()); });
    if (!debugLogEnabled)
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    process = std::make_unique<VoteSessionStackProcess>(stack.get());
    exporter = std::make_unique<VoteSessionStackExporter>(
        stack.get(), process.get(), settings.get(), demographics.get(), loans.get(), demographicsRun.get());
    resumeParser = std::make_unique<ResumeSessionParser>(settings.get(), process.get(), stack.get());
    screenshot = std::make_unique<Screenshot>(settings.get(), stack.get());
    selectLanguage =
        std::make_unique<SelectLanguage>(application, appSettings.get(), settings.get(), variables, splash);
    // Creates the application folders or ends the process.
    courseModel = std::make_unique<CourseModel>(application);
    sppProgress = std::make_unique<SppProgress>();
    sppProgressWindow = std::make_unique<SppProgressWindow>(sppProgress.get(), controller.get(), stack.get(),
                                                            voteEvents.get(), settings.get(), toolbar.get());
    mainWindow = std::make_unique<MainWindow>(
        courseModel.get(), controller.get(), zuManager.get(), nimbManager.get(), settings.get(),
        loanClicker.get(), appSettings.get(), resumeParser.get(), actions, style.get(), variables, splash,
        sppProgressWindow.get(), BuildSwitches::webAndCloudSources);
    mainWindow->setUpdatesSwitch(updatesSwitch);
    mainWindow->setRegistrationDialogSwitch(registrationAtStartSwitch);
    // Beacons leave the machine only through the cloud source (switch 1)
    // and its client's beacon switch (4), both set above.
    beaconStarter = std::make_unique<EventBeaconStarter>(controller.get());
    mainWindow->setBeaconStarter(beaconStarter.get());
    selfPacedDialogs = std::make_unique<SelfPacedDialogs>(settings.get(), mainWindow.get());
    mainWindow->setSelfPacedDialogs(selfPacedDialogs.get());
    instructorRegistration = new InstructorRegistration(
        nimbManager.get(), controller.get(), settings.get(), variables, mainWindow.get(),
        registrationAtStartSwitch, BuildSwitches::lmsSettingsExtras);
    nimbProtocol->setInstructorRegistration(instructorRegistration);
    // Every object the dialog is given lives as long as the dialog.
    settingsDialog = std::make_unique<SettingsDialogHost>([this, registrationTabSwitch]() {
        auto *dialog = new SettingsWidget(settings.get(), demographics.get(), this->variables,
                                          mainWindow.get(), nimbManager.get(), selectLanguage.get(),
                                          instructorRegistration, toolbar.get());
        if (registrationTabSwitch)
            dialog->setRegistrationPage(
                new InstructorRegistrationPage(nimbManager.get(), nullptr, settings.get(), this->variables,
                                               instructorRegistration, mainWindow.get(), dialog));
        dialog->setDemographicsPage(new DemographicsPage(settings.get(), demographics.get()));
        dialog->setGradebookPage(new LMSRegistrationPage(
            nimbManager.get(), settings.get(), this->variables, instructorRegistration,
            BuildSwitches::lmsSettingsExtras, BuildSwitches::toolbarGradebookSync, dialog));
        // The page's dialogs search institutions through the manager.
        if (dialog->mobilePage())
            dialog->setMobilePage(
                new NimbPollingPage(settings.get(), nimbManager.get(), BuildSwitches::webAndCloudSources));
        return dialog;
    });
    registrations = std::make_unique<CourseRegistrations>();
    roster = std::make_unique<LMSRosterSource>();
    warning = std::make_unique<MultipleClickersWarningHost>(
        [this] { return new MultipleClickersWarning(settings.get(), registrations.get(), roster.get()); });
    // The course gradebook, and its window.
    courseGradebook = std::make_unique<CourseGradebook>(settings.get(), variables, appSettings.get());
    mainWindow->setPreviousRegistrations(courseGradebook.get());
    gradebookWindow = std::make_unique<GradebookWindowHost>([this] {
        return new GradebookWindow(
            courseGradebook.get(), courseModel.get(), controller.get(), zuManager.get(), settings.get(),
            loans.get(),
            [this](int page) {
                // The gradebook counts tabs without the Registration tab.
                SettingsWidget *dialog = settingsDialog->dialog();
                dialog->displaySettingsWindow(true, page + (page > 0 && dialog->registrationPage() ? 1 : 0));
            },
            appSettings.get(), resumeParser.get(), this->actions, style.get(), this->variables, nullptr);
    });
    // The gradebook's own duplicate-remote warning, which the export waits
    // for; the export dialog the gradebook's export action shows.
    gradebookWarning =
        std::make_unique<MultipleClickersWarning>(settings.get(), registrations.get(), roster.get());
    exportSessionData = std::make_unique<ExportSessionData>(actions, settings.get(), variables,
                                                            gradebookWarning.get(), courseGradebook.get());
    QObject::connect(exportSessionData.get(), &ExportSessionData::rosterImportRequested,
                     gradebookWindow.get(), &GradebookWindowHost::handleRosterImport_Action);
    unregisteredRemotes =
        std::make_unique<UnregisteredRemotes>(settings.get(), variables, courseGradebook.get());
    // The registration sync asks web-voting IDs of the web-voting manager.
    cloudRoster = std::make_unique<ControllerCloudRoster>(controller.get());
    synchronize = std::make_unique<Synchronize>(zuManager.get(), cloudRoster.get(), settings.get(), variables,
                                                courseGradebook.get());
    // The report dialog waits for the gradebook's own warning, as the
    // export does: the start-up one has no parent, so its wait never ends,
    // and the initiator the report sets would stay on it for the machine.
    reports = std::make_unique<ReportsHost>([this] {
        return new Reports(settings.get(), this->variables, gradebookWarning.get(), courseGradebook.get());
    });
    // The score upload's session choice and the LMS sync dialog; both wait
    // for the gradebook's own warning, as the export does.
    uploadSessionData = std::make_unique<UploadSessionDataHost>([this] {
        return new UploadSessionData(this->actions, settings.get(), this->variables, gradebookWarning.get(),
                                     courseGradebook.get());
    });
    syncLMS = std::make_unique<SyncLMSHost>([this] {
        return new SyncLMS(nullptr, cloudRoster.get(), uploadSessionData->window(), this->actions,
                           settings.get(), this->variables, courseGradebook.get());
    });
    if (QAction *students = actions->actions.value(28))
        QObject::connect(students, &QAction::triggered, unregisteredRemotes.get(),
                         &UnregisteredRemotes::displayStudentsWindow);

    // The roll-call window; its QML board is made on the first roll call.
    rollCallWindow = new RollCallWindowHost([this] {
        return new RollCallGUI(settings.get(), controller.get(), rollCallModel.get(), voteEvents.get());
    });
    rollCallBeacon = std::make_unique<RollCallBeacon>(beaconStarter.get());

    // The first start after an update cleans up behind it from the event
    // loop, then checks for a further update through the start window.
    if (updateInstalled && updatesSwitch) {
        updater->setCheckForUpdatesAction(mainWindow->getAction(1));
        QTimer::singleShot(500, updater, &IUpdater::postInstallation);
    }

    lcd = std::make_unique<LCDScreenMessage>(settings.get(), controller.get(), stack.get(), timer.get());
    wiring = std::make_unique<SignalsTriggerActions>(actions, baseEvents.get(), voteEvents.get(), timer.get(),
                                                     loanClicker.get(), settingsDialog.get());
    // Paging reaches the presentation only while a class session is open.
    paging = std::make_unique<PresentationPaging>(actions, sendKeys.get(), controller.get());

    // The state machine, last; its start opens the vote sources.
    HigherStates::Parts higher;
    higher.stack = stack.get();
    higher.voteEvents = voteEvents.get();
    higher.settings = settings.get();
    higher.demographics = demographics.get();
    higher.screenshot = screenshot.get();
    higher.actions = actions;
    higher.controller = controller.get();
    higher.toolbar = toolbar.get();
    higher.mainWindow = mainWindow.get();
    higher.sppProgress = sppProgressWindow.get();
    higher.sessionStack = stack.get();
    higher.rollCallWindow = rollCallWindow;
    higher.rollCallBeacon = rollCallBeacon.get();
    higher.gradebookWindow = gradebookWindow.get();
    higher.updaterGUI = updaterGUI;
    higher.startWindow = mainWindow.get();
    higher.variables = variables;
    higher.updatesSwitch = updatesSwitch;
    higherStates = std::make_unique<HigherStates>(higher);

    StateMachineParts parts;
    parts.application = application;
    parts.actions = actions;
    parts.toolbar = toolbar.get();
    parts.rollCallWindow = rollCallWindow;
    parts.controller = controller.get();
    parts.beaconStarter = beaconStarter.get();
    parts.lcd = lcd.get();
    parts.baseEvents = baseEvents.get();
    parts.voteEvents = voteEvents.get();
    parts.timer = timer.get();
    parts.freqAlert = freqAlert.get();
    parts.loanClicker = loanClicker.get();
    parts.loanedRemotes = loanClicker.get();
    parts.settingsWidget = settingsDialog.get();
    parts.settingsDialog = settingsDialog.get();
    parts.settings = settings.get();
    parts.demographics = demographics.get();
    parts.settingsAPI = settingsAPI.get();
    parts.selectLanguage = selectLanguage.get();
    parts.mainWindow = mainWindow.get();
    parts.startWindow = mainWindow.get();
    parts.startWindowActions = {mainWindow->getAction(0), mainWindow->getAction(1), mainWindow->getAction(2),
                                mainWindow->getAction(3)};
    parts.instructorRegistration = instructorRegistration;
    parts.warning = warning.get();
    parts.stack = stack.get();
    parts.exporter = exporter.get();
    parts.process = process.get();
    parts.screenshot = screenshot.get();
    parts.updaterGUI = updaterGUI;
    parts.updaterActions = {updaterGUI->getAction(UpdaterGUI::update),
                            updaterGUI->getAction(UpdaterGUI::cancelUpdate)};
    parts.variables = variables;
    parts.higherStates = higherStates.get();
    parts.questionViewer = questionViewer.get();
    parts.sppProgress = sppProgressWindow.get();
    parts.gradebookWindow = gradebookWindow.get();
    parts.synchronize = synchronize.get();
    parts.exportSessionData = exportSessionData.get();
    parts.reports = reports.get();
    parts.uploadSessionData = uploadSessionData.get();
    parts.syncLMS = syncLMS.get();
    stateMachine = std::make_unique<StateMachine>(parts);
    QObject::connect(&stateMachine->machine, &QStateMachine::started, controller.get(),
                     &Controller::openConnections, Qt::QueuedConnection);
    // A stop asked for while the results window's warning was open follows
    // once the warning closes.
    QObject::connect(sppProgressWindow.get(), &SppProgressWindow::on_closePriorToOpeningSppProgressWarning,
                     stateMachine->statePollingVotes, &StatePollingVotes::emitStopSppSignal);
}

Assembly::~Assembly()
{
    // The machine first, so no state acts on what goes next; then the
    // engine: its threads are joined and the station closed before the
    // objects its events reach are gone.
    stateMachine.reset();
    station.reset();
    webSource.reset();
    api.reset();
    // Its collection, if one runs, uses the session stack.
    nimbBase.reset();
    paging.reset();
    wiring.reset();
    lcd.reset();
    delete rollCallWindow;
    unregisteredRemotes.reset();
    reports.reset();
    syncLMS.reset();
    uploadSessionData.reset();
    synchronize.reset();
    exportSessionData.reset();
    gradebookWarning.reset();
    gradebookWindow.reset();
    courseGradebook.reset();
    warning.reset();
    settingsDialog.reset();
    // The registration goes with its start window; the protocol keeps no
    // pointer to it.
    nimbProtocol->setInstructorRegistration(nullptr);
    mainWindow.reset();
    selfPacedDialogs.reset();
    loanClicker.reset();
    screenshot.reset();
    controller.reset();
    questionViewer.reset();
    toolbar.reset();
    setCredentialStore(nullptr);
}
