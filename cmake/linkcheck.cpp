// The program of a link check (cmake/KestoTargets.cmake): it only has to link.
int main()
{
    return 0;
}
