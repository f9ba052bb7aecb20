<?php
// Sends one template offered to the user of the query as a single piece without a length, so that an
// HTTP/1.1 server sends it as one chunk (the client keeps the framing and cuts it off around the
// document); 404 when that user is offered no template of that name.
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

while (ob_get_level() > 0) {
    ob_end_flush();
}
header('Content-Type: application/xml');
header('Cache-Control: no-store');
// PHP's built-in server never chunks by itself; there the script frames the one chunk. Other servers
// chunk a reply that has no length on their own.
$frame = PHP_SAPI === 'cli-server' && ($_SERVER['SERVER_PROTOCOL'] ?? '') === 'HTTP/1.1';
if ($frame) {
    header('Transfer-Encoding: chunked');
    echo dechex(strlen($body)) . "\r\n" . $body . "\r\n0\r\n\r\n";
} else {
    echo $body;
}
flush();
