<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Columns</title>
    <object class="wxPanel" name="panel">
      <object class="wxFlexGridSizer">
        <cols>2147483647</cols>
        <object class="sizeritem">
          <object class="wxStaticText" name="one">
            <label>One</label>
          </object>
        </object>
      </object>
    </object>
  </object>
</resource>
