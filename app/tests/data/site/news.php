<html><head><title>News</title></head><body>
<p>News page</p><a href="?page=2">Next</a> <a href="?page=1">First</a></body></html>
