1a0
<?xml version="1.0"?>
<resource><object class="wxFrame" name="Form_frame"/></resource>

0

