#pragma once

// yemekhane-cli report: a built-in report of the reports window written to a file, for payroll
// runs. Makes its own application object (drawing a PDF needs one that has fonts).
int report(int argc, char **argv);
