#include "polling/webservercourse/webservercourse.h"

WebServerCourse::WebServerCourse() = default;
