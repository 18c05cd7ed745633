#pragma once

// Build-time feature switches. Fixed for a build and never changed at run
// time; the code behind each one is compiled and wired, and runs only when
// its switch is on. All are off in this build.
namespace BuildSwitches {

// Registers the web and cloud vote sources with the Controller, and shows the
// start window's web and cloud indicators and the Mobile page's Enable
// button. The Mobile page itself follows the setting Poll/mobileTab.
constexpr bool webAndCloudSources = false;
// The LMS course selection of the Gradebook settings page (log-in, the
// chosen course or section, the institution) and the gradebook's Sync Roster
// and Sync Scores actions (26, 29) on the toolbar menu.
constexpr bool lmsSettingsExtras = false;
// The registration options of the Gradebook settings page (a locally hosted
// registration server, clearing earlier registrations on a sync) and the
// gradebook's Synchronize action (25) on the toolbar menu.
constexpr bool toolbarGradebookSync = false;
// Sending analytics event beacons.
constexpr bool analyticsBeacons = false;
// Update check: its menu action, state transition and post-installation step.
constexpr bool updates = false;
// The Registration tab of the settings dialog.
constexpr bool registrationSettingsTab = false;
// Showing the instructor-registration dialog at start-up.
constexpr bool instructorRegistrationAtStart = false;

} // namespace BuildSwitches
