// The resource library's own translation unit; its content is the resources.
namespace vireloop::resources {
int anchor = 0;
}
