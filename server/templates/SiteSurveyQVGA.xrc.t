<?xml version="1.0" encoding="UTF-8"?>
<!-- Site survey for 240x320 devices: same fields as SiteSurvey.t, one column, scrolling pages; short page names and the buttons in two rows, so that every label has its room -->
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="Form_frame">
    <title>Site Survey</title>
    <size>240,320</size>
    <style>wxDEFAULT_FRAME_STYLE</style>
    <object class="wxPanel" name="Form_panel">
      <object class="wxBoxSizer">
        <orient>wxVERTICAL</orient>
        <object class="sizeritem">
          <option>1</option>
          <flag>wxEXPAND|wxALL</flag>
          <border>2</border>
          <object class="wxNotebook" name="Form_notebook">
            <object class="notebookpage">
              <label>Site</label>
              <object class="wxPanel" name="sitePage">
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>
                  <object class="sizeritem">
                    <option>1</option>
                    <flag>wxEXPAND</flag>
                    <object class="wxScrolledWindow" name="siteArea">
                      <scrollrate>0,10</scrollrate>
                      <object class="wxFlexGridSizer">
                        <cols>1</cols>
                        <growablecols>0</growablecols>
                        <object class="sizeritem">
                          <flag>wxEXPAND|wxALL</flag>
                          <border>4</border>
                          <object class="wxFlexGridSizer">
                            <cols>1</cols>
                            <vgap>3</vgap>
                            <hgap>12</hgap>
                            <growablecols>0</growablecols>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Site name *</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditSiteName">
                                <size>150,-1</size>
                                <bg>#FFF4C2</bg>
                                <required>1</required>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Address</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditAddress">
                                <style>wxTE_MULTILINE</style>
                                <size>150,48</size>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Region</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxComboBox" name="selectRegion">
                                <size>150,-1</size>
                                <content>
                                  <item>North</item>
                                  <item>South</item>
                                  <item>East</item>
                                  <item>West</item>
                                </content>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Site type *</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxRadioBox" name="rbContainerSiteType">
                                <label></label>
                                <dimension>1</dimension>
                                <style>wxRA_SPECIFY_COLS</style>
                                <selection>0</selection>
                                <content>
                                  <item>Rooftop</item>
                                  <item>Tower</item>
                                  <item>Indoor</item>
                                </content>
                                <required>1</required>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Access</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkboxAccessible">
                                <label>Accessible all year</label>
                              </object>
                            </object>
                          </object>
                        </object>
                      </object>
                    </object>
                  </object>
                </object>
              </object>
            </object>
            <object class="notebookpage">
              <label>Gear</label>
              <object class="wxPanel" name="equipmentPage">
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>
                  <object class="sizeritem">
                    <option>1</option>
                    <flag>wxEXPAND</flag>
                    <object class="wxScrolledWindow" name="equipmentArea">
                      <scrollrate>0,10</scrollrate>
                      <object class="wxFlexGridSizer">
                        <cols>1</cols>
                        <growablecols>0</growablecols>
                        <object class="sizeritem">
                          <flag>wxEXPAND|wxALL</flag>
                          <border>4</border>
                          <object class="wxFlexGridSizer">
                            <cols>1</cols>
                            <vgap>3</vgap>
                            <hgap>12</hgap>
                            <growablecols>0</growablecols>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Main equipment</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxListCtrl" name="selectEquipment">
                                <style>wxLC_REPORT|wxLC_NO_HEADER|wxLC_SINGLE_SEL|wxBORDER_SIMPLE</style>
                                <size>150,74</size>
                                <object class="listcol"><text>Item</text><width>126</width></object>
                                <object class="listitem"><text>Antenna</text></object>
                                <object class="listitem"><text>Cabinet</text></object>
                                <object class="listitem"><text>Generator</text></object>
                                <object class="listitem"><text>Mast</text></object>
                                <object class="listitem"><text>Radio unit</text></object>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Serial number</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditSerial">
                                <size>150,-1</size>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Condition</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxComboBox" name="selectCondition">
                                <size>150,-1</size>
                                <content>
                                  <item>Good</item>
                                  <item>Worn</item>
                                  <item>Damaged</item>
                                </content>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Power</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkboxPowered">
                                <label>Mains power on site</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Network</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkboxNetworked">
                                <label>Network link present</label>
                              </object>
                            </object>
                          </object>
                        </object>
                      </object>
                    </object>
                  </object>
                </object>
              </object>
            </object>
            <object class="notebookpage">
              <label>Checks</label>
              <object class="wxPanel" name="inspectionPage">
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>
                  <object class="sizeritem">
                    <option>1</option>
                    <flag>wxEXPAND</flag>
                    <object class="wxScrolledWindow" name="inspectionArea">
                      <scrollrate>0,10</scrollrate>
                      <object class="wxFlexGridSizer">
                        <cols>1</cols>
                        <growablecols>0</growablecols>
                        <object class="sizeritem">
                          <flag>wxEXPAND|wxALL</flag>
                          <border>4</border>
                          <object class="wxFlexGridSizer">
                            <cols>1</cols>
                            <vgap>3</vgap>
                            <hgap>12</hgap>
                            <growablecols>0</growablecols>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Result *</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxRadioBox" name="rbContainerResult">
                                <label></label>
                                <dimension>1</dimension>
                                <style>wxRA_SPECIFY_COLS</style>
                                <selection>0</selection>
                                <content>
                                  <item>Pass</item>
                                  <item>Fail</item>
                                  <item>Revisit</item>
                                </content>
                                <required>1</required>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Inspector *</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditInspector">
                                <size>150,-1</size>
                                <bg>#FFF4C2</bg>
                                <required>1</required>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Notes</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxEXPAND</flag>
                              <object class="wxTextCtrl" name="texteditNotes">
                                <style>wxTE_MULTILINE</style>
                                <size>150,48</size>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag>wxTOP</flag>
                              <border>2</border>
                              <object class="wxStaticText">
                                <label>Follow-up</label>
                              </object>
                            </object>
                            <object class="sizeritem">
                              <flag></flag>
                              <object class="wxCheckBox" name="checkboxFollowUp">
                                <label>Follow-up visit needed</label>
                              </object>
                            </object>
                          </object>
                        </object>
                      </object>
                    </object>
                  </object>
                </object>
              </object>
            </object>
          </object>
        </object>
        <object class="sizeritem">
          <flag>wxEXPAND</flag>
          <border>0</border>
          <object class="wxGridSizer">
            <cols>3</cols>
            <object class="sizeritem">
              <flag>wxALL|wxEXPAND</flag>
              <border>2</border>
              <object class="wxButton" name="SignitureButton">
                <label>Sig.</label>
                <style>wxBU_EXACTFIT</style>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL|wxEXPAND</flag>
              <border>2</border>
              <object class="wxButton" name="EditSketchButton">
                <label>Sketch</label>
                <style>wxBU_EXACTFIT</style>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL|wxEXPAND</flag>
              <border>2</border>
              <object class="wxButton" name="ClearPageButton">
                <label>Clear</label>
                <style>wxBU_EXACTFIT</style>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL|wxEXPAND</flag>
              <border>2</border>
              <object class="wxButton" name="CancelButton">
                <label>Cancel</label>
                <style>wxBU_EXACTFIT</style>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL|wxEXPAND</flag>
              <border>2</border>
              <object class="wxButton" name="DoneButton">
                <label>Done</label>
                <style>wxBU_EXACTFIT</style>
              </object>
            </object>
          </object>
        </object>
      </object>
    </object>
  </object>
</resource>
