<?php
// Sends one template offered to the user of the query: the file's bytes as they are, with their length,
// so that no web server re-chunks or re-frames them on the way; 404 when that user is offered no template
// of that name.
require_once __DIR__ . '/../../lib/common.php';

if ($_SERVER['REQUEST_METHOD'] !== 'GET') {
    header('Allow: GET');
    reply_text(405, 'Method not allowed.');
}
$name = query_value('templateName');
if (!is_offerable_name($name)) {
    reply_text(400, 'Invalid template name.');
}
$offered = offered_templates();
if (!isset($offered[$name])) {
    reply_text(404, 'No such template.');
}
$body = @file_get_contents($offered[$name]);
if ($body === false) {
    reply_text(404, 'No such template.');
}

// A compressing output layer would drop the length and re-frame the body.
@ini_set('zlib.output_compression', '0');
while (ob_get_level() > 0) {
    ob_end_clean();
}
header('Content-Type: application/xml');
header('Content-Length: ' . strlen($body));
header('Cache-Control: no-store');
echo $body;
