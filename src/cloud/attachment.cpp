/*
 * Only passes the parent on; the class's accessors are inline.
 */
#include "cloud/attachment.h"

Attachment::Attachment(QObject *parent) : QObject(parent) {}
