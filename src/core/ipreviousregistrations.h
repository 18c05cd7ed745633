#pragma once

// The gradebook's once-per-course flag: the first registration clear in a
// course archives the remote-ID file, later ones delete it. The start window
// clears the flag; the gradebook, built above the shell, keeps it.
class IPreviousRegistrations
{
public:
    virtual ~IPreviousRegistrations();

    virtual void clearPreviousRegistrationsFlag() = 0;
};
