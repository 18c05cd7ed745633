/*
 * Constructs the page as a plain QWidget under the given parent.
 */
#include "shell/demographicspagebase.h"

DemographicsPageBase::DemographicsPageBase(QWidget *parent) : QWidget(parent) {}
