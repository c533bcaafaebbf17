// Anchor for the compiled-in resources of the program.
namespace orlix_resources {
int anchor() { return 0; }
}  // namespace orlix_resources
