# The seven build switches: each a cache option, off by default, written into
# the switch header "core/buildswitches.h" at configure time. The start-up
# assembly (and main where it must) reads the constants and hands them down.
#
#   cmake -B build -DBALLOTIX_SWITCH_LMS_SETTINGS_EXTRAS=ON ...
#
# Each entry: option name suffix, constant in BuildSwitches, what it turns on.
set(BALLOTIX_SWITCHES
  "WEB_AND_CLOUD_SOURCES|webAndCloudSources|web and cloud vote sources, their start-window indicators and the Mobile page's Enable button"
  "LMS_SETTINGS_EXTRAS|lmsSettingsExtras|LMS course selection on the Gradebook settings page and the gradebook's Sync Roster and Sync Scores"
  "TOOLBAR_GRADEBOOK_SYNC|toolbarGradebookSync|registration options on the Gradebook settings page and the gradebook's Synchronize"
  "ANALYTICS_BEACONS|analyticsBeacons|sending analytics event beacons"
  "UPDATES|updates|the update check, its menu action and its post-installation step"
  "REGISTRATION_SETTINGS_TAB|registrationSettingsTab|the Registration tab of the settings dialog"
  "INSTRUCTOR_REGISTRATION_AT_START|instructorRegistrationAtStart|the instructor-registration dialog at start-up"
)

# ballotix_write_build_switches(<template> <output header>): declares the
# options and writes the header from the template.
function(ballotix_write_build_switches template output)
  foreach(entry ${BALLOTIX_SWITCHES})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 2 help)
    option(BALLOTIX_SWITCH_${name} "Build switch: ${help}" OFF)
    if(BALLOTIX_SWITCH_${name})
      set(BALLOTIX_SWITCH_${name}_VALUE true)
    else()
      set(BALLOTIX_SWITCH_${name}_VALUE false)
    endif()
  endforeach()
  configure_file(${template} ${output} @ONLY)
endfunction()
