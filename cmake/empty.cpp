// An empty folder still gives its library one object.
