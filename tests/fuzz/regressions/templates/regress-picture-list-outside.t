<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Pictures</title>
    <object class="wxStaticBitmap" name="logo">
      <bitmap>x.png;../up.png</bitmap>
    </object>
  </object>
</resource>
