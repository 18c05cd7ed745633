/*
 * Passes the parent on to QWidget; the virtuals have inline defaults.
 */
#include "shell/settings/demographicspagebase.h"

DemographicsPageBase::DemographicsPageBase(QWidget *parent) : QWidget(parent) {}
