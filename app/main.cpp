/*
 * Passes the arguments to startup() together with a lambda that creates a new Main widget.
 */
#include "app/startup.h"
#include "writer/main.h"

int main(int argc, char **argv)
{
    return startup(argc, argv, []() -> QWidget * { return new Main; });
}
