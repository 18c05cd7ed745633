#pragma once

class QWidget;

// Tells the user the course's roster file is missing: the gradebook shows no
// roster until it is synced or put in the course folder.
void showRosterFileNotFound(QWidget *parent);
