#pragma once

// The web-voting settings page, built above the shell: the settings dialog
// tells it whether its settings may be edited while a class runs.
class IWebVotingSettingsPage
{
public:
    virtual ~IWebVotingSettingsPage() = default;

    virtual void setSettingsEditable(bool editable) = 0;
};
