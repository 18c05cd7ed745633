/*
 * Defines the course record's defaulted constructor and virtual destructor out of line.
 */
#include "engine/vote/webservercourse.h"

WebServerCourse::WebServerCourse() = default;

WebServerCourse::~WebServerCourse() = default;
